#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The build root's toolchain at exactly the .debs that windows/sources.lock
pins, with apt's own tools.

  toolchain.py fetch [--arch ARCH] [--lock FILE] [--toolchain FILE] [--log FILE]
                     SOURCES DIR
      downloads each locked .deb (apt-get download at its version) from the
      archive in the file SOURCES (deb822, or one-line sources.list lines:
      the archive the root is made from) into DIR, checks
      them with sha256sum --check --strict, and checks that apt can install
      them from that archive. Prints the checked files' paths, one per line,
      for mmdebstrap's --include; or one line that says what stops it (exit
      status 1).

What the lock pins and what floats: windows/sources/README.md. The code is
../winbuild/fetching.py.
"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from winbuild import commands  # noqa: E402

if __name__ == "__main__":
    commands.toolchain_main(__doc__)
