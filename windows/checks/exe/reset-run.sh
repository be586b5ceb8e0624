# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The reset runs of the executable under Wine, for scripts/test-windows and
# windows/checks/signing.sh. Source it after windows/wine-session.sh and
# wine_session_start; it needs the caller's pass, fail and check (each counts
# one result), TITLE (the dialog's title) and OUT (the folder for
# screenshots).

finish_app() {  # finish_app LABEL
  local code
  if code=$(app_exit_code); then
    check "$1: program ended with exit code 0 (got '${code:-none}')" test "$code" = 0
  else
    fail "$1: program still running"
    stop_app
  fi
}

shot() { import -window root "$OUT/$1.png" && echo "  screenshot: $OUT/$1.png"; }

# Listing plus checksums, so a changed, lost or added file shows.
snapshot() { (cd "$1" && find . -printf '%y %p %s\n' | LC_ALL=C sort && find . -type f -print0 | LC_ALL=C sort -z | xargs -0r sha256sum); }

# A maker folder with the two versions that the runs reset.
prepare_maker() {  # prepare_maker DIR
  mkdir -p "$1/Sonavi 27/Profile" "$1/Sonavi 27/Leer" "$1/Sonavi 2012"
  printf '<prefs theme="dunkel"/>\n' >"$1/Sonavi 27/Voreinstellungen.xml"
  printf 'Grüße\n' >"$1/Sonavi 27/Profile/Überblick.txt"
  head -c 65536 /dev/urandom >"$1/Sonavi 27/Profile/cache.bin"
  printf 'alt\n' >"$1/Sonavi 2012/Voreinstellungen.xml"
}

# The dated backup of "Sonavi 27" in DIR, by today's or (just after midnight)
# yesterday's name.
backup_in() {  # backup_in DIR DAY_BEFORE
  local b
  for b in "$1/Sonavi 27_$2" "$1/Sonavi 27_$(date +%d_%m_%Y)"; do
    [ -d "$b" ] && { echo "$b"; return 0; }
  done
  return 1
}

# check_reset LABEL DIR DAY_BEFORE BEFORE27 BEFORE2012: the backup of
# "Sonavi 27" in DIR holds what the folder held, and nothing else changed.
check_reset() {
  local label=$1 dir=$2 backup
  backup=$(backup_in "$dir" "$3") || { fail "$label: no backup"; return; }
  pass "$label: 'Sonavi 27' renamed to '$(basename "$backup")'"
  check "$label: 'Sonavi 27' is gone" test ! -e "$dir/Sonavi 27"
  check "$label: backup has the same contents" test "$(snapshot "$backup")" = "$4"
  check "$label: 'Sonavi 2012' untouched" test "$(snapshot "$dir/Sonavi 2012")" = "$5"
  check "$label: nothing else in QuillNote" \
    test "$(ls -A "$dir" | LC_ALL=C sort | tr '\n' '|')" = "Sonavi 2012|$(basename "$backup")|"
}

# press INPUT BUTTON: presses "Ja, löschen!" (reset) or "Beenden" (end) with the
# mouse or the keyboard.
press() {
  if [ "$1" = keyboard ]; then
    # The focus starts on the pre-selected option, from which Tab leads to
    # "Ja, löschen!"; on the success page it sits on "Beenden".
    if [ "$2" = reset ]; then xdotool key Tab space; else xdotool key space; fi
    return
  fi
  window_geometry "^$TITLE\$" || return 0
  # The bottom button row sits 22 px (dialog and page margins) above the client
  # area's lower edge: "Ja, löschen!" fills its left half, "Beenden" is centred.
  if [ "$2" = reset ]; then
    click $((WX + WW / 4)) $((WY + WH - 37))
  else
    click $((WX + WW / 2)) $((WY + WH - 37))
  fi
}

# reset_run LABEL SHOT DIR INPUT: starts the program, resets the pre-selected
# "Sonavi 27" in DIR with INPUT (mouse or keyboard), checks the backup and ends
# the program with "Beenden". Sets WW and WH to the window's size.
reset_run() {
  local label=$1 dir=$3 input=$4 b27 b2012 day
  b27=$(snapshot "$dir/Sonavi 27")
  b2012=$(snapshot "$dir/Sonavi 2012")
  day=$(date +%d_%m_%Y)
  WW= WH=
  start_app
  if ! wait_for 90 window_up "^$TITLE\$"; then
    shot "$2-no-window"
    fail "$label: window '$TITLE' did not appear"
    stop_app
    return
  fi
  pass "$label: window '$TITLE' appeared"
  sleep 2  # let it finish painting
  shot "$2"
  window_geometry "^$TITLE\$"
  echo "  window at ${WX},${WY} size ${WW}x${WH}"
  activate "^$TITLE\$"
  press "$input" reset
  if wait_for 15 backup_in "$dir" "$day" >/dev/null; then
    sleep 1
    shot "$2-success"
    check_reset "$label" "$dir" "$day" "$b27" "$b2012"
    press "$input" end
  else
    shot "$2-no-rename"
    fail "$label: no dated backup of 'Sonavi 27' appeared (now: $(ls -A "$dir" | tr '\n' ' '))"
  fi
  finish_app "$label"
}
