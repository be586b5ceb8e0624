# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# libwebp: the WebP codec behind Qt's "webp" image-format plugin. Debian's
# package, with its security fixes, rather than the older copy bundled with
# Qt's image-formats module (1.2.1, open to CVE-2023-4863 among others).

# The source, locked: scripts/update-lock libwebp moves it forward; the build
# takes these files and no others.
: <<'LOCK'
Source: libwebp
Version: 1.5.0-0.1
Release: trixie
Checksums-Sha256:
 2e7be6f202ebfaac738278bebc10b151768aef60857e63734018ced4d59b9c9a 2865 libwebp_1.5.0-0.1.dsc
 7d6fab70cf844bf6769077bd5d7a74893f8ffd4dfb42861745750c63c2a5c92c 4267494 libwebp_1.5.0.orig.tar.gz
 1383ff0b093f57d65f5a902e1bc51c550795ce4713b38712c60bb9151e15dcd6 833 libwebp_1.5.0.orig.tar.gz.asc
 0dc0e727dc5f5e04ddd41b482f964626e92658099981b57ddd156b530ae01826 11284 libwebp_1.5.0-0.1.debian.tar.xz
LOCK

# Only the three libraries the plugin links: webp (codec), demux and mux
# (animation and metadata); none of the command-line tools.
options=(
  -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF
  -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
)

libraries=(libwebp.a libwebpdemux.a libwebpmux.a libwebpdecoder.a libsharpyuv.a)

# Its notice: not the examples, extras, bindings or tests. Its copyright file
# is free-form; the license it gives is BSD-3-Clause, and the patent grant
# goes with it.
notice_skip=(examples/ extras/ swig/ tests/)
notice_license=BSD-3-Clause
notice_texts=(PATENTS)
