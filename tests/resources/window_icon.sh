#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Starts the program on its own X server and checks that its dialog hands the
# window manager an icon (_NET_WM_ICON), which title bars and task bars show.
# Usage: window_icon.sh EXECUTABLE
set -euo pipefail

if [[ ${1:-} == --on-display ]]; then
    exe=$2
    "$exe" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    # The timeout only keeps a window that never comes from hanging the test.
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Sonavi-Voreinstellungen' |
        head -n 1) || true
    if [[ -z $window ]]; then
        echo "FAIL: the dialog did not appear" >&2
        exit 1
    fi
    icon=$(xprop -id "$window" _NET_WM_ICON)
    if ! grep -q 'Icon (64 x 64)' <<<"$icon"; then
        echo "FAIL: the dialog's window has no 64 x 64 icon: ${icon%%$'\n'*}" >&2
        exit 1
    fi
    exit 0
fi

home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
# With a known version folder the program opens its dialog rather than an
# error box.
mkdir -p "$home/AppData/Roaming/QuillNote/Sonavi 27"
HOME=$home XDG_RUNTIME_DIR=$home QT_QPA_PLATFORM=xcb \
    xvfb-run -a -s "-screen 0 800x600x24" bash "$0" --on-display "$1"
