#!/usr/bin/env bash
# The icon file the Windows executable embeds: four images, largest first,
# each 32 bits with a real alpha channel. icotool reads it as a second,
# independent reader.
# Usage: ico.sh RESOURCES_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ico=$1/sonavi-voreinstellungen.ico

listed=$(icotool --list "$ico")
expected_listed="--icon --index=1 --width=64 --height=64 --bit-depth=32 --palette-size=0
--icon --index=2 --width=48 --height=48 --bit-depth=32 --palette-size=0
--icon --index=3 --width=32 --height=32 --bit-depth=32 --palette-size=0
--icon --index=4 --width=16 --height=16 --bit-depth=32 --palette-size=0"
if [[ $listed != "$expected_listed" ]]; then
    printf 'FAIL: icotool lists\n%s\nexpected\n%s\n' "$listed" "$expected_listed" >&2
    exit 1
fi

images=$(python3 "$here/imageinfo.py" "$ico")
expected_images=$(<"$here/expected-icons.txt")
if [[ $images != "$expected_images" ]]; then
    printf 'FAIL: the images are\n%s\nexpected\n%s\n' "$images" "$expected_images" >&2
    exit 1
fi
