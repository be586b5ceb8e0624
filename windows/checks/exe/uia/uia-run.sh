#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Inside the Wine root (uia.sh): the program in a fresh Wine prefix, read
# through UI Automation by uia-tree.exe on the choice page (three versions),
# after Tab and space on the success page, and the error box without the
# QuillNote folder. Writes choice.txt, success.txt and error.txt to OUT.
# Usage: uia-run.sh EXE UIA_TREE_EXE OUT
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
exe=$1 tree=$2 OUT=$3
TITLE="Sonavi-Voreinstellungen löschen"
source "$here/../../../wine-session.sh"

wine_session_start "$exe" || { echo "uia-run: no Wine session" >&2; exit 1; }
trap wine_session_end EXIT
cp "$tree" "$WINEPREFIX/drive_c/sonavi-test/uia-tree.exe"
wine --version >"$OUT/wine-version.txt" 2>&1 || "$WINE" --version >"$OUT/wine-version.txt" 2>&1

# read_tree TITLE FILE: what UI Automation gives of the window titled TITLE,
# read on the program's own Wine desktop.
read_tree() {
  local tree=$WINEPREFIX/drive_c/sonavi-test/tree.txt
  rm -f "$tree"
  timeout 60 "$WINE" explorer /desktop=sonavitest,1024x768 'C:\sonavi-test\uia-tree.exe' "$1" \
    'C:\sonavi-test\tree.txt' >>"$WINE_WORK/wine.log" 2>&1
  wait_for 30 test -s "$tree"
  sleep 1
  tr -d '\r' <"$tree" >"$2"
}

maker=$ROAMING/QuillNote
mkdir -p "$maker/Sonavi 27" "$maker/Sonavi" "$maker/Sonavi 2012"
start_app
if wait_for 90 window_up "^$TITLE\$"; then
  sleep 2
  activate "^$TITLE\$"
  sleep 1
  import -window root "$OUT/uia-choice.png"
  read_tree "$TITLE" "$OUT/choice.txt"
  # Tab on to "Ja, löschen!" and press it.
  xdotool key Tab space
  wait_for 15 bash -c '[ -n "$(ls -d "$1"/Sonavi\ 27_* 2>/dev/null)" ]' _ "$maker" || true
  sleep 1
  read_tree "$TITLE" "$OUT/success.txt"
  xdotool key space
fi
wait_for 30 app_ended || stop_app
"$WINESERVER" -w

rm -rf "$maker"
start_app
if wait_for 90 window_up '^Fehler$'; then
  sleep 2
  read_tree Fehler "$OUT/error.txt"
  activate '^Fehler$'
  xdotool key Return
fi
wait_for 30 app_ended || stop_app
