#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""Reads the cross-reference table of a link map (ld -Map with --cref) and
prints, for the program's own code and for each archive of the dependencies
(windows/deps/: their libraries and the plugins they list) that the link
took members from, whether its code calls the stack protector's check,
__stack_chk_fail: code compiled without -fstack-protector never does.

  stackprotector.py MAP
"""

import os
import re
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "steps"))
import deps  # noqa: E402

SYMBOL = "__stack_chk_fail"
OWN_CODE = ("the program's own code", r"(^|/)CMakeFiles/|(^|/)libsonavi_core\.a\(")


def parts(map_text):
    """(label, pattern) of the program's code and of each archive of the
    dependencies that MAP_TEXT shows linked."""
    archives = []
    for d in deps.load().values():
        archives += d.get("libraries")
        archives += [f"lib{archive}.a" for archive, *_ in d.plugin_rows().values()]
    linked = [a for a in archives if f"/{a}(" in map_text]
    return [OWN_CODE] + [(a, "/" + re.escape(a) + r"\(") for a in linked]


def referrers(map_path, symbol):
    """The files that the map's cross-reference table lists as referring to
    SYMBOL (the first file on its line defines it; the rest refer to it)."""
    files, current, in_table = [], None, False
    with open(map_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if line.startswith("Cross Reference Table"):
                in_table = True
                continue
            if not in_table or not line.strip() or line.startswith("Symbol "):
                continue
            if not line[0].isspace():
                current = line.split(None, 1)[0]
            elif current == symbol:
                files.append(line.strip())
    if not in_table:
        sys.exit(f"stackprotector.py: {map_path} has no cross-reference table (link with --cref)")
    return files


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: stackprotector.py MAP")
    files = referrers(sys.argv[1], SYMBOL)
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        map_text = f.read()
    for label, pattern in parts(map_text):
        calls = any(re.search(pattern, f) for f in files)
        print(f"{label}: {'calls' if calls else 'never calls'} {SYMBOL}")


if __name__ == "__main__":
    main()
