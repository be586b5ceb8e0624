# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# libtiff: the TIFF codec behind Qt's "tiff" image-format plugin. Debian's
# package, with its security fixes, rather than the older copy bundled with
# Qt's image-formats module (4.3.0).
#
# Source: Debian source package tiff, as windows/sources.lock names it. Needs
# zlib.

tiff_source=(debian tiff)

# The library alone, in C. Codecs: the built-in ones plus Deflate (zlib,
# shared with Qt). JPEG inside TIFF stays off: "jpeg" has its own plugin,
# and the other optional codecs would each bring another library.
tiff_options=(
  -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF
  -Dzlib=ON -Dlibdeflate=OFF -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF
  -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF
)

tiff_build() {  # SRC BUILD
  dep_cmake "$1" "$2" "${tiff_options[@]}"
}
