#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""What scripts/test-windows expects of the executable's image formats, from
the dependency files (windows/deps/): the static plugins its metadata must
name, the formats its Qt must read and what reading each sample must give,
the samples that make-samples.sh writes, and the names of the plugins
listed.

  expected.py plugins | decode | samples | listed
"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", ".."))
from winbuild import deps  # noqa: E402

# What the check program prints for a file that no plugin reads.
REFUSED = "error: Unable to read image data"


def samples(all_deps):
    """(plugin, file, size, reads or refused, how...) of every listed plugin."""
    out = []
    for d in all_deps.values():
        listed = d.plugins()
        out += [row for row in d.rows("samples") if row[0] in listed]
    return out


def main():
    if len(sys.argv) != 2 or sys.argv[1] not in ("plugins", "decode", "samples", "listed"):
        sys.exit(__doc__.strip().splitlines()[-1].strip())
    all_deps = deps.load()
    if sys.argv[1] == "plugins":
        lines = [" ".join(row[1:]) for d in all_deps.values() for row in d.plugin_rows().values()]
        print("\n".join(sorted(lines)))
    elif sys.argv[1] == "decode":
        formats, image_format = set(), deps.image_format_interface()
        for d in all_deps.values():
            formats.update(d.get("formats"))
            for _, _, interface, keys in d.plugin_rows().values():
                if interface == image_format:
                    formats.update(keys.split(","))
        print("formats: " + " ".join(sorted(formats)))
        for plugin, name, size, result, *_ in sorted(samples(all_deps), key=lambda r: r[1].encode()):
            print(f"{name}: {plugin} {size}" if result == "reads" else f"{name}: {REFUSED}")
    elif sys.argv[1] == "listed":
        print("\n".join(p for d in all_deps.values() for p in d.plugins()))
    else:
        for row in samples(all_deps):
            print("\t".join(row))


if __name__ == "__main__":
    main()
