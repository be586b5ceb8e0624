#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The real executable in a real X window, driven with real key presses:
#  1. a prepared home, at 100 %, 125 %, 150 % and 200 % display scaling (the
#     desktop's Xft.dpi): the window is the form's 455 x 247 times the scale,
#     "Ja, löschen!" renames the newest version, "Beenden" ends the program
#     with exit code 0;
#  2. no maker folder: the error box comes up and, once closed, the program ends
#     by itself with exit code 0.
set -euo pipefail
exe=$(realpath "$1")

work=$(mktemp -d)
xvfb_pid=
app_pid=
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# Our own server on a free display number.
exec 3>"$work/display"
# -noreset keeps the Xft.dpi set below when no client is connected.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s "$work/display" ]] && break
    sleep 0.1
done
[[ -s "$work/display" ]] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=":$(head -n1 "$work/display")"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
    QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_SCALE_FACTOR_ROUNDING_POLICY

# start HOME: runs the program in the background on the given home folder.
start() {
    mkdir -p -m 700 "$work/runtime"
    HOME=$1 XDG_RUNTIME_DIR="$work/runtime" "$exe" >"$work/app.log" 2>&1 &
    app_pid=$!
}

# window TITLE: waits for a visible window of that exact title, focuses it and
# sets WIDTH and HEIGHT to its size in device pixels (there is no window
# manager, so no frame).
window() {
    local id
    id=$(timeout 30 xdotool search --sync --onlyvisible --name "^$1\$" | head -n1) ||
        fail "no window titled '$1'"
    xdotool windowfocus --sync "$id"
    eval "$(xwininfo -id "$id" | awk '/Width:/ { print "WIDTH=" $2 } /Height:/ { print "HEIGHT=" $2 }')"
}

# finish: waits for the program to end and checks its exit code.
finish() {
    local code=0
    timeout 30 tail --pid="$app_pid" -f /dev/null || fail "the program did not end"
    wait "$app_pid" || code=$?
    app_pid=
    [[ $code -eq 0 ]] || fail "exit code $code: $(cat "$work/app.log")"
}

title="Sonavi-Voreinstellungen löschen"

# reset_at DPI: the reset with a prepared home, on a desktop set to DPI.
reset_at() {
    local dpi=$1 home="$work/home-$1"
    local maker="$home/AppData/Roaming/QuillNote"
    echo "== reset with a prepared home at Xft.dpi $dpi"
    echo "Xft.dpi: $dpi" | xrdb -merge
    mkdir -p "$maker/Sonavi 27/sub" "$maker/Sonavi 2012"
    echo "window=1" >"$maker/Sonavi 27/prefs.ini"
    head -c 4096 /dev/urandom >"$maker/Sonavi 27/sub/cache.bin"
    local before after
    before=$(cd "$maker/Sonavi 27" && find . -type f -exec sha256sum {} + | sort)
    start "$home"
    window "$title"

    # The whole form grows with the screen, fractional factors included: the
    # form's 455 x 247 times the scale.
    local want_w want_h
    want_w=$(awk -v d="$dpi" 'BEGIN { printf "%d", 455 * d / 96 + 0.5 }')
    want_h=$(awk -v d="$dpi" 'BEGIN { printf "%d", 247 * d / 96 + 0.5 }')
    if ((WIDTH < want_w - 3 || WIDTH > want_w + 3 || HEIGHT < want_h - 3 || HEIGHT > want_h + 3)); then
        fail "window is ${WIDTH}x${HEIGHT} at Xft.dpi $dpi, expected about ${want_w}x${want_h}"
    fi

    # The keyboard focus sits on "Ja, löschen!"; space presses it.
    xdotool key space
    local backup
    backup="$maker/Sonavi 27_$(date +%d_%m_%Y)"
    for _ in $(seq 100); do
        [[ -d "$backup" ]] && break
        sleep 0.1
    done
    [[ -d "$backup" && ! -e "$maker/Sonavi 27" ]] || fail "Sonavi 27 was not renamed: $(ls "$maker")"
    after=$(cd "$backup" && find . -type f -exec sha256sum {} + | sort)
    [[ "$before" == "$after" ]] || fail "the renamed folder's contents changed"
    [[ -d "$maker/Sonavi 2012" ]] || fail "Sonavi 2012 was touched"
    # Now on the success page, where "Beenden" has the focus.
    xdotool key space
    finish
    echo "window ${WIDTH}x${HEIGHT}, renamed to '${backup##*/}', exit code 0"
}

for dpi in 96 120 144 192; do
    reset_at "$dpi"
done
echo "Xft.dpi: 96" | xrdb -merge

echo "== no maker folder"
home="$work/home2"
mkdir -p "$home"
start "$home"
window "Fehler"
xdotool key Return
finish
echo "error box closed, exit code 0"
