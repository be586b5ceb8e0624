# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# qtimageformats: Qt's plugins for the icns, tga, tiff, wbmp and webp image
# formats, linked against Debian's libtiff and libwebp, not the module's own
# copies of them.
#
# Source: Debian source package qtimageformats-opensource-src where apt can
# fetch it; otherwise Qt's release tarball of the module, version 5.15.8 like
# qtbase, named by SONAVI_QTIMAGEFORMATS_TARBALL (the file, or a folder that
# holds it) and checked against these SHA-256 sums: the tarball packed from
# Qt's tag v5.15.8-lts-lgpl, and Qt's own download (the orig tarball of
# Debian's package).

qtimageformats_source=(debian qtimageformats-opensource-src)
# The webp plugin reads only, like qtbase's jpeg plugin: libwebp's encoder
# would add 150 KB that this program never runs.
qtimageformats_patches=("$ROOT"/windows/patches/webp-read-only.patch)
qtimageformats_tarball_var=SONAVI_QTIMAGEFORMATS_TARBALL
qtimageformats_tarballs=(
  "qtimageformats-5.15.8.tar.xz 005328d113d70b16ece32a490acd45deeb78beb78b0b9a3a4e2a1c274c901f0e"
  "qtimageformats-everywhere-opensource-src-5.15.8.tar.xz 61440ef3b0d06ef8cd6e7e297828097d885097139d9be26d9c0b16ce7ec2ce30"
)
qtimageformats_tarball_hint=https://download.qt.io/archive/qt/5.15/5.15.8/submodules/qtimageformats-everywhere-opensource-src-5.15.8.tar.xz

# jp2 and mng stay out; dds is not built by this version, and the macOS
# plugins never are on Windows. Static libtiff needs zlib after it, and
# demux and mux need the codec after them; both, built with stack
# protection, need its runtime, which the hardening link flags bring (in the
# configure tests, which take nothing else of Qt's flags, and in the program).
qtimageformats_options=(
  -system-tiff -system-webp -no-jasper -no-mng
  "TIFF_LIBS=-ltiff -lz ${HARDENING_LDFLAGS[*]}"
  "WEBP_LIBS=-lwebpdemux -lwebpmux -lwebp ${HARDENING_LDFLAGS[*]}"
)

qtimageformats_build() {  # SRC BUILD
  "$PREFIX/bin/qmake" "$1" -- "${qtimageformats_options[@]}" \
    "TIFF_PREFIX=$PREFIX" "WEBP_PREFIX=$PREFIX" &&
    make -j"$JOBS" && make install
}
