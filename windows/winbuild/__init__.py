# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
"""The Windows build's Python: the lock, the dependency files, the
third-party notices, Debian's archive, one private apt, fetching the locked
files, moving the lock forward, the sources archive, and the command lines of
windows/sources/.

Its modules are layers, lowest first (LAYERS): each imports only modules
before it in that list, never one after, so there is no cycle and the lock
can be read without apt. The command-line tools that bash and the tests call
are thin scripts: those of windows/sources/ and windows/components/.

  errors          Stop: what stops a command, in one line; exits, how a
                  script catches it
  lockfile        windows/sources.lock and the LOCK here-documents of
                  windows/deps/*.sh, read and written through python3-debian
  deps            the dependency files' other fields, as windows/steps/deps.sh
                  reads them for the build
  pedigree        the notices' Debian side: a Debian source's copyright,
                  changelog, patches and their CVEs, the toolchain's packages
  qtcomponents    the notices' Qt side: Qt's configuration, qtbase's
                  attributions and bundled copies, Qt's own components
  notices         THIRD-PARTY-NOTICES.txt, its relinking section and the
                  component list, from both
  archive         Debian's archive as this machine's apt names it, and the
                  isolated set-up of a private apt
  apt             PrivateApt: apt-get and apt-cache on an archive of their own
  fetching        the locked sources and the toolchain's .debs to hand
  updates         scripts/update-lock: checking and moving the lock forward
  sourcesarchive  the sources archive beside each release
  commands        the command lines of windows/sources/*.py
"""

LAYERS = ["errors", "lockfile", "deps", "pedigree", "qtcomponents", "notices",
          "archive", "apt", "fetching", "updates", "sourcesarchive", "commands"]
