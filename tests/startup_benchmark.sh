#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Start-up of the real program on its choice page against a bare QDialog with
# one label, built with the same Qt, on an Xvfb server of its own: 15 pairs,
# taking turns. The goals: start to window within 0.6 and peak memory within
# 0.4 times the bare dialog's. They are reported; the test fails only past
# 1.25 times a goal.
# Usage: startup_benchmark.sh STARTUPBENCH PROGRAM BARE_DIALOG
set -euo pipefail
bench=$(realpath "$1") program=$(realpath "$2") bare=$(realpath "$3")

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || { echo "Xvfb did not start: $(cat "$work/xvfb.log")" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# Both as Qt starts them on a desktop: OpenGL integration as Qt chooses it.
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_XCB_GL_INTEGRATION
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$HOME/AppData/Roaming/QuillNote/Sonavi 27" "$HOME/AppData/Roaming/QuillNote/Sonavi 2012"

"$bench" 15 0.6 0.4 "$program" "$bare"
