# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# libpng: the PNG codec behind Qt's built-in png reader and writer. Debian's
# package, with its security fixes, rather than the older copy bundled with
# qtbase (1.6.37).

# The source, locked: scripts/update-lock libpng1.6 moves it forward; the
# build takes these files and no others.
: <<'LOCK'
Source: libpng1.6
Version: 1.6.39-2+deb12u5
Release: bookworm
Checksums-Sha256:
 7b86211030a34deb6b0a2cd7e1d9db0fe92443fd30cab537fb89b1e7f7c9f188 2292 libpng1.6_1.6.39-2+deb12u5.dsc
 a00e9d2f2f664186e4202db9299397f851aea71b36a35e74910b8820e380d441 1519415 libpng1.6_1.6.39.orig.tar.gz
 ab14906eda9fddf14cbb1e589b9ba7439c22e233dc3c5e3cf9356c9625565a82 49904 libpng1.6_1.6.39-2+deb12u5.debian.tar.xz
LOCK

# The static library alone: no shared library, tools or tests.
options=(-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF)

# What it installs that the executable may link, and what that links.
libraries=(libpng16.a libpng.a)
needs=(zlib)

# Its notice: the library's files, not contrib/ nor the ARM code (it is built
# for x86-64 alone), and the license text of libpng 1.6.36 and later, which
# Debian's copyright file lacks.
notice_skip=(contrib/ arm/)
notice_texts=(LICENSE)
notice_licenses=(libpng-2.0)
