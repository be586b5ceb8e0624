#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Writes one small image of each format the Windows executable links into
# DIR, each with a size of its own so that a mix-up shows: ImageMagick writes
# seven of them, png2icns the icns. TIFF comes in each compression that
# libtiff is built with, and in LogLuv, which it is built without, whose
# file must be refused cleanly (tiffcp writes it).
# Usage: make-samples.sh DIR
set -euo pipefail
dir=$1
mkdir -p "$dir"
picture() { convert -size "$1" gradient:navy-orange -fill white -draw 'circle 6,6 6,2' "$2"; }

picture 21x13 "$dir/sample.gif"
picture 24x24 "$dir/sample.ico"
picture 33x19 "$dir/sample.jpg"
picture 27x15 "$dir/sample.tga"
# Qt reads only TGA 2.0 files, which end in this footer; ImageMagick 6 writes
# none.
printf '\0\0\0\0\0\0\0\0TRUEVISION-XFILE.\0' >>"$dir/sample.tga"
# Deflate reads through zlib; CCITT fax takes a bilevel image.
tiff() { convert -size "$2" gradient:navy-orange "${@:4}" -compress "$3" "$dir/$1"; }
tiff sample-deflate.tif 29x23 Zip
tiff sample-none.tif 31x17 None
tiff sample-lzw.tif 39x13 LZW
tiff sample-packbits.tif 41x9 RLE
tiff sample-g3.tif 43x7 Fax -threshold 50% -monochrome
tiff sample-g4.tif 45x5 Group4 -threshold 50% -monochrome
tiff logluv-source.tif 47x3 None
tiffcp -c sgilog "$dir/logluv-source.tif" "$dir/sample-logluv.tif"
rm "$dir/logluv-source.tif"
picture 35x11 "$dir/sample.wbmp"
picture 37x25 "$dir/sample.webp"
picture 48x48 "$dir/icns-48.png"
png2icns "$dir/sample.icns" "$dir/icns-48.png" >/dev/null
rm "$dir/icns-48.png"
