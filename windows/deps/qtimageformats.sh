# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# qtimageformats: Qt's plugins for further image formats, linked against
# Debian's libtiff and libwebp, not the module's own copies of them.
#
# The module at Qt's tag v5.15.15-lts-lgpl, the version of qtbase, as a
# tarball: Debian's archive here does not serve qtimageformats-opensource-src.

# The source, locked with its SHA-256 and origin: scripts/update-lock
# qtimageformats checks it; the build takes this file and no other.
: <<'LOCK'
Tarball: qtimageformats
Version: 5.15.15
Origin: Qt's repository https://code.qt.io/qt/qtimageformats.git, tag
 v5.15.15-lts-lgpl (commit d833f0ec0d7a7c2ca26132ec2ff9c4225b1c5c10), packed
 unchanged with git archive --prefix=qtimageformats-5.15.15/
Checksums-Sha256:
 c086fda5ee14e1ea6c31d8fa584a5d2290851c102a288b1689daab8ab9ab620c 1873940 qtimageformats-5.15.15.tar.xz
LOCK

# Built with the qmake of the qtbase before it, plugin by plugin: the ones
# named in plugins, and no other.
builder=qt-module

# The webp plugin reads only, like qtbase's jpeg plugin: libwebp's encoder
# would add 150 KB that this program never runs.
patches=(webp-read-only.patch)

# jp2 and mng stay out; dds is not built by this version, and the macOS
# plugins never are on Windows. Static libtiff needs zlib after it, and
# demux and mux need the codec after them, and the codec its colour
# conversion (sharpyuv, used by the encoder alone); all, built with stack
# protection, need its runtime, which the hardening link flags bring (in the
# configure tests, which take nothing else of Qt's flags, and in the program).
options=(
  -system-tiff -system-webp -no-jasper -no-mng
  "TIFF_LIBS=-ltiff -lz ${HARDENING_LDFLAGS[*]}"
  "WEBP_LIBS=-lwebpdemux -lwebpmux -lwebp -lsharpyuv ${HARDENING_LDFLAGS[*]}"
  TIFF_PREFIX=@PREFIX@ WEBP_PREFIX=@PREFIX@
)

# The plugins it gives, each built from src/plugins/imageformats/NAME: taking
# a name out of this list is the whole change that leaves its format out of
# the executable.
plugins="icns tga tiff wbmp webp"
# Each plugin: its name above, its archive, its class, its interface, and the
# keys it answers to (as its metadata in the executable gives them).
plugin_facts=(
  "icns qicns QICNSPlugin $IMAGE_FORMAT_PLUGIN icns"
  "tga qtga QTgaPlugin $IMAGE_FORMAT_PLUGIN tga"
  "tiff qtiff QTiffPlugin $IMAGE_FORMAT_PLUGIN tiff,tif"
  "wbmp qwbmp QWbmpPlugin $IMAGE_FORMAT_PLUGIN wbmp"
  "webp qwebp QWebpPlugin $IMAGE_FORMAT_PLUGIN webp"
)
# A sample of each plugin's format, which scripts/test-windows has the
# executable's Qt decode: the plugin, the file, its size, whether it reads or
# is refused, and how windows/checks/exe/imageformats/make-samples.sh makes it.
# TIFF comes in each compression that libtiff is built with, and in LogLuv,
# which it is built without and must refuse cleanly. Qt reads only TGA 2.0
# files, which end in the footer given; ImageMagick 6 writes none.
samples=(
  "icns sample.icns 48x48 reads icns"
  "tga sample.tga 27x15 reads picture-with-footer \0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0"
  "tiff sample-deflate.tif 29x23 reads tiff Zip"
  "tiff sample-none.tif 31x17 reads tiff None"
  "tiff sample-lzw.tif 39x13 reads tiff LZW"
  "tiff sample-packbits.tif 41x9 reads tiff RLE"
  "tiff sample-g3.tif 43x7 reads tiff Fax -threshold 50% -monochrome"
  "tiff sample-g4.tif 45x5 reads tiff Group4 -threshold 50% -monochrome"
  "tiff sample-logluv.tif 47x3 refused tiff-sgilog"
  "wbmp sample.wbmp 35x11 reads picture"
  "webp sample.webp 37x25 reads picture"
)

# The module's copies of libraries, none of which the executable may link
# (the fields are explained in windows/deps/README.md): each is the library of
# one plugin ("in"), and the dependency "for" of the chain stands in for it.
bundled=(
  "src/3rdparty/libtiff libtiff in=tiff for=tiff -system-tiff"
  "src/3rdparty/libwebp libwebp in=webp for=libwebp -system-webp"
)
