#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Writes into DIR the sample of each image format that the executable links,
# as the dependency files' samples lines name them (expected.py samples): each
# with a size of its own so that a mix-up shows. ImageMagick writes most of
# them, tiffcp a TIFF in a compression the codec may be built without, png2icns
# the icns.
# Usage: make-samples.sh DIR
set -euo pipefail
dir=$1
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
mkdir -p "$dir"
picture() { convert -size "$1" gradient:navy-orange -fill white -draw 'circle 6,6 6,2' "$2"; }

rows=$(/usr/bin/python3 "$here/../expected.py" samples)
while IFS=$'\t' read -r -a row; do
  file=$dir/${row[1]} size=${row[2]} how=${row[4]}
  args=("${row[@]:5}")
  case $how in
    picture) picture "$size" "$file" ;;
    # A picture with bytes after it, such as a footer its format needs.
    picture-with-footer) picture "$size" "$file" && printf %b "${args[0]}" >>"$file" ;;
    # A TIFF in one of ImageMagick's compressions, with its further options.
    tiff) convert -size "$size" gradient:navy-orange "${args[@]:1}" -compress "${args[0]}" "$file" ;;
    # LogLuv, which ImageMagick does not write.
    tiff-sgilog)
      convert -size "$size" gradient:navy-orange -compress None "$file.source.tif"
      tiffcp -c sgilog "$file.source.tif" "$file"
      rm "$file.source.tif" ;;
    icns)
      picture "$size" "$file.png"
      png2icns "$file" "$file.png" >/dev/null
      rm "$file.png" ;;
    *) echo "make-samples.sh: ${row[1]}: no way to make a sample \"$how\"" >&2; exit 1 ;;
  esac
done <<<"$rows"
