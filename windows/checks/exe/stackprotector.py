#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""Reads the cross-reference table of a link map (ld -Map with --cref) and
prints, for the program's own code and for each archive of the chain's
prefix (PREFIX: Qt, its plugins and every library built for it) that the
link took members from, whether its code calls the stack protector's check,
__stack_chk_fail: code compiled without -fstack-protector never does.

  stackprotector.py MAP PREFIX
"""

import os
import re
import sys

SYMBOL = "__stack_chk_fail"
OWN_CODE = ("the program's own code", r"(^|/)CMakeFiles/|(^|/)libsonavi_core\.a\(")


def parts(map_text, prefix):
    """(label, pattern) of the program's code and of each archive under PREFIX
    that MAP_TEXT shows linked, by its path in the prefix."""
    prefix = os.path.normpath(prefix) + "/"
    # The prefix's path may have spaces; an archive's path in it has none.
    archives = sorted(set(re.findall(re.escape(prefix) + r"[^\s(]+\.a(?=\()", map_text)))
    return [OWN_CODE] + [(a[len(prefix):], re.escape(a) + r"\(") for a in archives]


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
    if len(sys.argv) != 3:
        sys.exit("usage: stackprotector.py MAP PREFIX")
    files = referrers(sys.argv[1], SYMBOL)
    with open(sys.argv[1], encoding="utf-8", errors="replace") as f:
        map_text = f.read()
    found = parts(map_text, sys.argv[2])
    if len(found) == 1:
        sys.exit(f"stackprotector.py: {sys.argv[1]} links nothing of {sys.argv[2]}")
    for label, pattern in found:
        calls = any(re.search(pattern, f) for f in files)
        print(f"{label}: {'calls' if calls else 'never calls'} {SYMBOL}")


if __name__ == "__main__":
    main()
