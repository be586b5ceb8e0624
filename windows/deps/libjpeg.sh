# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# libjpeg-turbo: the JPEG codec behind qtbase's "jpeg" image-format plugin.
# Debian's package, with its fixes, rather than the older copy bundled with
# qtbase (2.1.1).
#
# Source: Debian source package libjpeg-turbo, as windows/sources.lock names
# it.

libjpeg_source=(debian libjpeg-turbo)

# The static libjpeg alone. No SIMD code: it needs an assembler the chain does
# not have, and this program decodes no image where speed would matter. No
# TurboJPEG API, which Qt does not use.
libjpeg_options=(-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF)

# libjpeg-turbo has no switch for its command-line tools, so only the library
# is built, and it and its public headers are installed by hand.
libjpeg_build() {  # SRC BUILD
  dep_cmake_configure "$1" "$2" "${libjpeg_options[@]}" &&
    cmake --build "$2" -j"$JOBS" --target jpeg-static &&
    install -D -m 644 "$2/libjpeg.a" "$PREFIX/lib/libjpeg.a" &&
    install -D -m 644 -t "$PREFIX/include" "$2/jconfig.h" \
      "$1/jpeglib.h" "$1/jmorecfg.h" "$1/jerror.h"
}
