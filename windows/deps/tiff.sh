# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# libtiff: the TIFF codec behind Qt's "tiff" image-format plugin. Debian's
# package, with its security fixes, rather than the older copy bundled with
# Qt's image-formats module (4.3.0).
#
# Source: Debian source package tiff, as windows/sources.lock names it. Needs
# zlib.

tiff_source=(debian tiff)

# The library alone, in C, with the codecs of the TIFFs that people have:
# uncompressed, LZW, PackBits, Deflate (zlib, shared with Qt) and CCITT fax.
# The rare ones go, and their decoders with them: PixarLog (CVE-2026-12912
# was in it), LogLuv, NeXT, ThunderScan and Microsoft Document Imaging; a file
# in one of them is refused as unsupported. JPEG inside TIFF stays off:
# "jpeg" has its own plugin, and the other optional codecs would each bring
# another library.
tiff_options=(
  -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF
  -Dccitt=ON -Dpackbits=ON -Dlzw=ON -Dzlib=ON
  -Dpixarlog=OFF -Dlogluv=OFF -Dnext=OFF -Dthunder=OFF -Dmdi=OFF
  -Dlibdeflate=OFF -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF
  -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF
)

tiff_build() {  # SRC BUILD
  dep_cmake "$1" "$2" "${tiff_options[@]}"
}
