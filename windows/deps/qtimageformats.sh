# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# qtimageformats: Qt's plugins for the icns, tga, tiff, wbmp and webp image
# formats, linked against Debian's libtiff and libwebp, not the module's own
# copies of them.
#
# Source: the module at Qt's tag v5.15.15-lts-lgpl, the version of qtbase, as
# the tarball that windows/sources.lock names with its SHA-256 and origin:
# Debian's archive here does not serve qtimageformats-opensource-src.

qtimageformats_source=(tarball qtimageformats)
# The webp plugin reads only, like qtbase's jpeg plugin: libwebp's encoder
# would add 150 KB that this program never runs.
qtimageformats_patches=("$ROOT"/windows/patches/webp-read-only.patch)

# jp2 and mng stay out; dds is not built by this version, and the macOS
# plugins never are on Windows. Static libtiff needs zlib after it, and
# demux and mux need the codec after them, and the codec its colour
# conversion (sharpyuv, used by the encoder alone); all, built with stack
# protection, need its runtime, which the hardening link flags bring (in the
# configure tests, which take nothing else of Qt's flags, and in the program).
qtimageformats_options=(
  -system-tiff -system-webp -no-jasper -no-mng
  "TIFF_LIBS=-ltiff -lz ${HARDENING_LDFLAGS[*]}"
  "WEBP_LIBS=-lwebpdemux -lwebpmux -lwebp -lsharpyuv ${HARDENING_LDFLAGS[*]}"
)

qtimageformats_build() {  # SRC BUILD
  "$PREFIX/bin/qmake" "$1" -- "${qtimageformats_options[@]}" \
    "TIFF_PREFIX=$PREFIX" "WEBP_PREFIX=$PREFIX" &&
    make -j"$JOBS" && make install
}
