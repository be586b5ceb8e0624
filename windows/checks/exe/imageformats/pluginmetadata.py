#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""Lists the static Qt plugins linked into a Windows executable.

Each plugin carries its metadata as "QTMETADATA !", four header bytes and a
CBOR map: 2 is the interface ID, 3 the class name, 4 the plugin's JSON data
(with its "Keys"). Prints one sorted line per plugin:
    <class name> <interface ID> <key,key,...>
"""
import io
import sys

import cbor2

MAGIC = b"QTMETADATA !"
IID, CLASS_NAME, META_DATA = 2, 3, 4


def plugins(data):
    pos = data.find(MAGIC)
    while pos != -1:
        # moc's own string constant holds the magic too, without a map after it.
        try:
            meta = cbor2.CBORDecoder(io.BytesIO(data[pos + len(MAGIC) + 4:])).decode()
        except (cbor2.CBORDecodeError, EOFError, ValueError):
            meta = None
        if isinstance(meta, dict) and IID in meta and CLASS_NAME in meta:
            keys = meta.get(META_DATA, {}).get("Keys", [])
            yield f"{meta[CLASS_NAME]} {meta[IID]} {','.join(keys) or '-'}"
        pos = data.find(MAGIC, pos + 1)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: pluginmetadata.py FILE.exe")
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    for line in sorted(set(plugins(data))):
        print(line)


if __name__ == "__main__":
    main()
