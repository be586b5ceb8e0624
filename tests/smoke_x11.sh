#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The real executable in a real X window, driven with real key presses:
#  1. a prepared home, at 100 %, 125 %, 150 % and 200 % display scaling (the
#     desktop's Xft.dpi): the window is the form's 455 x 247 times the scale; a
#     first press of the space bar renames nothing, Tab and space on
#     "Ja, löschen!" rename the newest version, "Beenden" ends the program
#     with exit code 0;
#  2. the arrow keys choose another version, which Tab and space then reset;
#  3. no OpenGL driver is mapped, unless the user asks for Qt's GLX
#     integration;
#  4. what a screen reader reads through AT-SPI on the choice, success and
#     nothing-found pages, on the failure page after a refused rename, and of
#     the error box: the outcome as the description of the button that takes
#     the focus, and no page stack announced;
#  5. no maker folder: the error box comes up, read as an alert with its
#     message, and, once closed, the program ends by itself with exit code 0.
set -euo pipefail
exe=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

work=$(mktemp -d)
xvfb_pid=
app_pid=
bus_pid=
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null
    [[ -n "$bus_pid" ]] && kill "$bus_pid" 2>/dev/null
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

mkdir -p -m 700 "$work/runtime"
export XDG_RUNTIME_DIR="$work/runtime"

# start HOME: runs the program in the background on the given home folder.
start() {
    HOME=$1 "$exe" >"$work/app.log" 2>&1 &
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

# wait_for PATH: waits up to 10 s for PATH to appear.
wait_for() {
    for _ in $(seq 100); do
        [[ -e "$1" ]] && return 0
        sleep 0.1
    done
    return 1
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

    # The focus starts on the pre-selected option: a first press of the space
    # bar must not reach "Ja, löschen!".
    xdotool key space
    sleep 1
    [[ -d "$maker/Sonavi 27" && $(ls "$maker" | wc -l) -eq 2 ]] ||
        fail "one press of the space bar changed the maker folder: $(ls "$maker")"
    kill -0 "$app_pid" 2>/dev/null || fail "one press of the space bar ended the program"
    # Tab leads to "Ja, löschen!", and space presses it.
    xdotool key Tab space
    local backup
    backup="$maker/Sonavi 27_$(date +%d_%m_%Y)"
    wait_for "$backup"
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

echo "== the arrow keys choose the version to reset"
home="$work/home-arrows"
maker="$home/AppData/Roaming/QuillNote"
mkdir -p "$maker/Sonavi 27" "$maker/Sonavi" "$maker/Sonavi 2012"
start "$home"
window "$title"
xdotool key Down Down Up Tab space
wait_for "$maker/Sonavi_$(date +%d_%m_%Y)" ||
    fail "Down, Down, Up, Tab, space did not reset 'Sonavi' (Sonavi 25): $(ls "$maker")"
[[ -d "$maker/Sonavi 27" && -d "$maker/Sonavi 2012" ]] || fail "another version was touched: $(ls "$maker")"
xdotool key space
finish
echo "Down, Down, Up chose Sonavi 25; Tab, space reset it"

# gl_libraries: the OpenGL driver parts and Qt's GL integration plugins that
# the running program maps. libGL and libGLX themselves are linked by Qt Gui
# and always there; what they would load is what costs.
gl_libraries() {
    grep -oE '[^ /]*(libGLX_mesa[^ /]*|_dri\.so|libLLVM[^ /]*)$|xcbglintegrations/[^ ]*' \
        "/proc/$app_pid/maps" | sort -u | tr '\n' ' ' || true
}

echo "== OpenGL"
home="$work/home-gl"
mkdir -p "$home/AppData/Roaming/QuillNote/Sonavi 27"
start "$home"
window "$title"
loaded=$(gl_libraries)
[[ -z "$loaded" ]] || fail "the program maps OpenGL parts it never draws with: $loaded"
xdotool key Escape
finish
echo "no OpenGL driver mapped"
# Mesa's GLX set-up leaves allocations behind; in a build with the sanitizers
# only the slow unwinder reaches the Mesa frames that the suppression names.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}fast_unwind_on_malloc=0" QT_XCB_GL_INTEGRATION=xcb_glx start "$home"
window "$title"
loaded=$(gl_libraries)
[[ "$loaded" == *xcbglintegrations/* ]] || fail "QT_XCB_GL_INTEGRATION=xcb_glx was not honoured: '$loaded'"
xdotool key Escape
finish
echo "with QT_XCB_GL_INTEGRATION=xcb_glx: $loaded"

echo "== what a screen reader reads (AT-SPI)"
# A session bus of our own; the accessibility bus starts on it when a screen
# reader asks, here once the window is up, as when a user starts one.
eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 |
    awk 'NR == 1 { print "export DBUS_SESSION_BUS_ADDRESS=" $0 } NR == 2 { print "bus_pid=" $0 }')"
screen_reader() {
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
        org.freedesktop.DBus.Properties.Set string:org.a11y.Status \
        string:ScreenReaderEnabled "variant:boolean:$1" >/dev/null
}
# reads EXPECTED [TITLE]: what AT-SPI gives of the window (the dialog, unless
# TITLE names another) must be EXPECTED.
reads() {
    local got
    got=$(/usr/bin/python3 "$here/atspi_tree.py" Sonavi-Voreinstellungen "${2:-$title}") ||
        fail "the window cannot be read through AT-SPI"
    [[ "$got" == "$1" ]] || fail "AT-SPI reads:"$'\n'"$got"$'\n'"expected:"$'\n'"$1"
    printf '%s\n' "$got" | sed 's/^/  /'
}
home="$work/home-atspi"
maker="$home/AppData/Roaming/QuillNote"
mkdir -p "$maker/Sonavi 27" "$maker/Sonavi 2012"
start "$home"
window "$title"
screen_reader true
reads "dialog|$title|enabled
label|Folgende Sonaviversionen wurden gefunden:|enabled
radio button|Sonavi v27|checked,focused,focusable,enabled
radio button|Sonavi 2012|focusable,enabled
label|Wollen Sie die ausgewählten Voreinstellungen löschen?|enabled
push button|Ja, löschen!|focusable,enabled
push button|Nein, beenden!|focusable,enabled"
xdotool key Tab space
wait_for "$maker/Sonavi 27_$(date +%d_%m_%Y)" || fail "Tab, space did not reset Sonavi 27"
reads "dialog|$title|enabled
label|Die Voreinstellungen wurden erfolgreich gelöscht.|enabled
label|Sie können nun Sonavi starten.|enabled
push button|Beenden|focused,focusable,enabled|Die Voreinstellungen wurden erfolgreich gelöscht. Sie können nun Sonavi starten."
xdotool key space
finish
screen_reader false
# Refused: the folder went away after the search.
home="$work/home-atspi-refused"
maker="$home/AppData/Roaming/QuillNote"
mkdir -p "$maker/Sonavi 27"
start "$home"
window "$title"
screen_reader true
rmdir "$maker/Sonavi 27"
xdotool key Tab space
reads "dialog|$title|enabled
label|Voreinstellungen konnten nicht gelöscht werden!|enabled
label|Bitte wenden Sie sich an den Sonavi-Support!|enabled
push button|Beenden|focused,focusable,enabled|Voreinstellungen konnten nicht gelöscht werden! Bitte wenden Sie sich an den Sonavi-Support!"
[[ -z "$(ls "$maker")" ]] || fail "the refused reset left: $(ls "$maker")"
xdotool key space
finish
screen_reader false
home="$work/home-atspi-empty"
mkdir -p "$home/AppData/Roaming/QuillNote"
start "$home"
window "$title"
screen_reader true
reads "dialog|$title|enabled
label|Es konnten keine Voreinstellungen gefunden werden.|enabled
label|Bitte wenden Sie sich an den Sonavi-Support!|enabled
push button|Beenden|focused,focusable,enabled"
xdotool key space
finish
screen_reader false

echo "== no maker folder"
home="$work/home2"
mkdir -p "$home"
start "$home"
window "Fehler"
# An alert: a screen reader speaks its title and its message as it appears.
screen_reader true
reads "alert|Fehler|enabled
image||enabled
label|Quillnote-Benutzer-Verzeichnis konnte nicht gefunden werden!|focusable,enabled
push button|OK|focused,focusable,enabled" Fehler
xdotool key Return
finish
screen_reader false
echo "error box closed, exit code 0"
