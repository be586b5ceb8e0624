#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""Reads the cross-reference table of a link map (ld -Map with --cref) and
prints, for each part of the executable, whether its code calls the stack
protector's check, __stack_chk_fail: code compiled without
-fstack-protector never does.

  stackprotector.py MAP
"""

import re
import sys

SYMBOL = "__stack_chk_fail"

# Each part and the files of the link it is made of.
PARTS = [
    ("the program's own code", r"(^|/)CMakeFiles/|(^|/)libsonavi_core\.a\("),
    ("Qt Core", r"/libQt5Core\.a\("),
    ("Qt Gui", r"/libQt5Gui\.a\("),
    ("Qt Widgets", r"/libQt5Widgets\.a\("),
    ("Qt's Windows platform plugin", r"/libqwindows\.a\("),
    ("Qt's image-format plugins", r"/libq(gif|icns|ico|jpeg|tga|tiff|wbmp|webp)\.a\("),
    ("libpng", r"/libpng16\.a\("),
    ("libjpeg-turbo", r"/libjpeg\.a\("),
    ("PCRE2", r"/libpcre2-16\.a\("),
    ("double-conversion", r"/libdouble-conversion\.a\("),
    ("libtiff", r"/libtiff\.a\("),
    ("libwebp", r"/libwebp\.a\("),
]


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
    for label, pattern in PARTS:
        calls = any(re.search(pattern, f) for f in files)
        print(f"{label}: {'calls' if calls else 'never calls'} {SYMBOL}")


if __name__ == "__main__":
    main()
