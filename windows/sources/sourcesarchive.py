#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The sources archive beside each release, for scripts/release:
Sonavi-Voreinstellungen-<version>-sources.tar, one top folder
Sonavi-Voreinstellungen-<version>/ with the project's tree at HEAD (git
archive), a VERSION file for scripts/lib/version, in sources/ every file
that this tree's lock names (windows/sources.lock and windows/deps/*.sh), and
the build's record of its root's packages, build-root.buildinfo, which names
the versions that the lock leaves to the archive. Unpacked,
scripts/build-windows builds the same executable from it, without git and
without network.

  sourcesarchive.py make --version V --out FILE [--top DIR] [--buildinfo FILE]
  sourcesarchive.py check --version V FILE [--top DIR] [--buildinfo FILE]

The same commit and the same locked files give the same bytes: a fixed order
(by path), every entry with the commit's time, owner and group 0 without
names, modes 0644 and 0755 (the tree's executable bits kept), GNU tar format.
The locked files are taken from where scripts/build-windows finds them
(sources/, SONAVI_SOURCES, the cache); none is fetched. The code is
../winbuild/sourcesarchive.py.
"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from winbuild import commands  # noqa: E402

if __name__ == "__main__":
    commands.sourcesarchive_main(__doc__)
