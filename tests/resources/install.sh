#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Installs the build into a fresh prefix and checks that a Linux desktop finds
# the program there: the executable, its desktop entry, and the icon the entry
# names at every size, each PNG as large as its folder says.
# Usage: install.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

env -u DESTDIR cmake --install "$1" --prefix "$prefix" >/dev/null

problems=()
entry=$prefix/share/applications/sonavi-voreinstellungen.desktop
if [[ ! -f $entry ]]; then
    problems+=("no desktop entry")
else
    exec_name=$(sed -n 's/^Exec=//p' "$entry")
    icon_name=$(sed -n 's/^Icon=//p' "$entry")
    [[ -x $prefix/bin/$exec_name ]] || problems+=("Exec=$exec_name is not in bin/")

    for size in 16 24 32 48 64 128 256; do
        png=$prefix/share/icons/hicolor/${size}x${size}/apps/$icon_name.png
        if [[ ! -f $png ]]; then
            problems+=("no ${png#"$prefix"/}")
        elif [[ $(bash "$here/imageinfo.sh" "$png") != "${size}x${size} 32bpp" ]]; then
            problems+=("${png#"$prefix"/} is $(bash "$here/imageinfo.sh" "$png")")
        fi
    done
    [[ -f $prefix/share/icons/hicolor/scalable/apps/$icon_name.svg ]] ||
        problems+=("no scalable/apps/$icon_name.svg")
fi

if ((${#problems[@]})); then
    printf 'FAIL: %s\n' "${problems[@]}" >&2
    echo "installed:" >&2
    (cd "$prefix" && find . -type f | sort) >&2
    exit 1
fi
