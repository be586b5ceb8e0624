#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The icon file the Windows executable embeds: four images, largest first,
# each 32 bits with a real alpha channel.
# Usage: ico.sh RESOURCES_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
ico=$1/sonavi-voreinstellungen.ico

images=$(bash "$here/imageinfo.sh" "$ico")
expected_images=$(<"$here/expected-icons.txt")
if [[ $images != "$expected_images" ]]; then
    printf 'FAIL: the images are\n%s\nexpected\n%s\n' "$images" "$expected_images" >&2
    exit 1
fi
