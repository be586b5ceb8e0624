# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# libpng: the PNG codec behind Qt's built-in png reader and writer. Debian's
# package, with its security fixes, rather than the older copy bundled with
# qtbase (1.6.37).
#
# Source: Debian source package libpng1.6, as windows/sources.lock names it.
# Needs zlib.

libpng_source=(debian libpng1.6)

# The static library alone: no shared library, tools or tests.
libpng_options=(-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF)

libpng_build() {  # SRC BUILD
  dep_cmake "$1" "$2" "${libpng_options[@]}"
}
