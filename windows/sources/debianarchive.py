#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""Debian's archive as this machine's apt set-up names it, for the Debian
roots (scripts/lib/debian-root.sh); the code is ../winbuild/archive.py.

  debianarchive.py SUITE [--types deb|deb-src|"deb deb-src"]
      apt's deb822 paragraphs of Debian's archive for SUITE (bookworm,
      trixie, ...): SUITE and SUITE-updates from the main archive,
      SUITE-security from the security archive, component main, each with the
      options that this machine's entry of that archive gives apt (Signed-By,
      Check-Valid-Until, Architectures, ...). One archive serves every
      release, so the release this machine runs does not matter.

The archives are those that apt itself reads (apt-get indextargets, which
honours APT_CONFIG) and whose Release file says Origin: Debian, with Label:
Debian (the main archive) or Debian-Security; apt's lists must have been
fetched. A machine with the main archive but no security entry (sid,
testing) gets the security archive beside the main one (.../debian-security
beside .../debian). SONAVI_DEBIAN_MIRROR ("URI [SECURITY_URI]") names the
archive instead: the security suite from the second URI, else the first.

A mirror+file: URI (a cloud image's /etc/apt/mirrors/debian.list) is written
as the first mirror its list names, so that the paragraphs work where that
file is not, in a root; one whose list cannot be read stays as it is.

Where there is no Debian archive to be found, nothing is printed and one line
on stderr says why; the status is 0 all the same (the roots then come from
mmdebstrap's default mirror).
"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from winbuild import commands  # noqa: E402

if __name__ == "__main__":
    commands.debianarchive_main(__doc__)
