#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Prints what an .ico or .png holds, one line per image: "WxH Nbpp" and, for
# icons, "alpha" when the image has both opaque and mostly see-through pixels
# (a 32-bit icon whose alpha channel is flat shows as a solid square, or not at
# all, on Windows). icotool reads the icon's directory and decodes its images;
# ImageMagick decodes each image and measures its pixels.
# Usage: imageinfo.sh FILE
set -euo pipefail
file=$1

# png_size PNG: "WxH Nbpp" of the decoded image, which proves it is whole.
png_size() {
    identify -regard-warnings -format '%w %h %[bit-depth] %[channels]\n' "$1" | awk '
        { split("gray graya srgb srgba", names); for (n in names) if (names[n] == $4) c = n
          printf "%dx%d %dbpp\n", $1, $2, $3 * c; exit }'
}

if [[ $file == *.png ]]; then
    png_size "$file"
    exit 0
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
icotool --list "$file" >"$work/list"
icotool --extract --output="$work" "$file"
while read -r _ index width height depth _; do
    index=${index#--index=} width=${width#--width=} height=${height#--height=} depth=${depth#--bit-depth=}
    png=$(find "$work" -name "*_${index}_${width}x${height}x${depth}.png")
    # The directory entry must agree with the image it points at.
    decoded=$(png_size "$png")
    line="${width}x${height} ${depth}bpp"
    [[ $decoded == "${width}x${height} "* ]] || line+=" (decoded as $decoded)"
    if ((depth == 32)); then
        read -r low high < <(convert "$png" -alpha extract -format '%[fx:minima] %[fx:maxima]\n' info:)
        if awk -v lo="$low" -v hi="$high" 'BEGIN { exit !(hi == 1 && lo < 0.5) }'; then
            line+=" alpha"
        fi
    fi
    echo "$line"
done <"$work/list"
