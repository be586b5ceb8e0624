#!/usr/bin/python3
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The sources and the toolchain that the lock names, for
scripts/build-windows, scripts/update-lock and scripts/release.

  sourcelock.py get [--cache DIR] --links DIR [--log FILE]
      every locked source to hand and checked by SHA-256; prints one line per
      dependency file: DEP (the file's name without .sh, "libpng"), KIND
      ("debian" or "tarball"), the .dsc or tarball, and what the cache key
      calls it (tab-separated). A Debian source whose files are all in one
      folder is named there; otherwise its files are linked together into
      --links.
  sourcelock.py toolchain [--log FILE]
      the installed toolchain packages against the lock
  sourcelock.py update [--check] [--cache DIR] [--toolchain FILE] [NAME...]
      scripts/update-lock: moves the entries named (every one without
      names) to the newest versions served, and prints each old and new
      version with the CVE ids between them: a source in its dependency
      file, the toolchain in windows/sources.lock; an entry not named keeps
      its paragraph, and a dependency file all but that paragraph, byte for
      byte. A toolchain package's name moves the whole toolchain; a
      tarball's is only answered (it moves by hand); a source in
      windows/sources.lock stops it (its dependency's file comes first);
      --check only reports, and exits 3 when it could not check; --toolchain
      names the toolchain's package list (windows/packages-toolchain.txt)
  sourcelock.py check-names NAME...
      exit status 2 and one line when the lock has no entry of a NAME (before
      scripts/update-lock makes its root); an unknown name stops update the
      same way
  sourcelock.py toolchain-debs [--arch ARCH]
      "SHA256  FILE" of each locked toolchain .deb for ARCH (default: this
      machine's), for checking the build root's packages
  sourcelock.py build-root-suite
      the Debian release whose root builds (scripts/build-windows)

Options for all: --lock FILE (default windows/sources.lock; the dependency
files are those of the deps/ folder beside it, if there is one), --root DIR
(the project, whose sources/ folder is looked in first); --cache defaults to
SONAVI_WIN_CACHE.

A locked file is taken from ROOT/sources/, from the folder SONAVI_SOURCES
names, from the cache (CACHE/downloads/NAME/VERSION/, complete ones only), or
else fetched with apt through a private deb-src list of Debian's archive as
this machine's apt set-up names it (debianarchive.py). A fetch goes to a
temporary folder and into the cache only when every file has its locked
SHA-256. Whatever stops it is said in one line (exit status 1). The code is
the package ../winbuild/: the lock and its format in lockfile.py, fetching
in fetching.py, update in updates.py.
"""

import os
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from winbuild import commands  # noqa: E402

if __name__ == "__main__":
    commands.sourcelock_main(__doc__)
