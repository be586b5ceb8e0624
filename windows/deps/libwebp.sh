# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# libwebp: the WebP codec behind Qt's "webp" image-format plugin. Debian's
# package, with its security fixes, rather than the older copy bundled with
# Qt's image-formats module (1.2.1, open to CVE-2023-4863 among others).
#
# Source: Debian source package libwebp, as windows/sources.lock names it.

libwebp_source=(debian libwebp)

# Only the three libraries the plugin links: webp (codec), demux and mux
# (animation and metadata); none of the command-line tools.
libwebp_options=(
  -DWEBP_BUILD_ANIM_UTILS=OFF -DWEBP_BUILD_CWEBP=OFF -DWEBP_BUILD_DWEBP=OFF
  -DWEBP_BUILD_GIF2WEBP=OFF -DWEBP_BUILD_IMG2WEBP=OFF -DWEBP_BUILD_VWEBP=OFF
  -DWEBP_BUILD_WEBPINFO=OFF -DWEBP_BUILD_WEBPMUX=OFF -DWEBP_BUILD_EXTRAS=OFF
)

libwebp_build() {  # SRC BUILD
  dep_cmake "$1" "$2" "${libwebp_options[@]}"
}
