# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Checks the exploit mitigations of the Windows executable as security teams
# read them, and that they cost no start-up time. Sourced by
# scripts/test-windows, whose check, pass, fail and OUT it uses, with
# windows/wine-session.sh.

HARDENING_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# hardening_file_checks EXE MAP PREFIX: the header flags and sections, read
# from the file; stack protection, read from the link map, in the program's
# code and in every archive of the chain's PREFIX that it links.
hardening_file_checks() {
  /usr/bin/python3 "$HARDENING_DIR/pehardening.py" "$1" >"$OUT/hardening.txt" 2>&1 || true
  sed 's/^/  /' "$OUT/hardening.txt"
  check "ASLR, DEP, terminal-server aware, no writable code" \
    diff -u "$HARDENING_DIR/expected-hardening.txt" "$OUT/hardening.txt"
  /usr/bin/python3 "$HARDENING_DIR/stackprotector.py" "$2" "$3" >"$OUT/stack-protector.txt" 2>&1 || true
  sed 's/^/  /' "$OUT/stack-protector.txt"
  # Every part listed calls it: the program's code and each archive of the
  # chain's prefix that the link took members from.
  check "stack protection in the program, Qt, its plugins and every library (link map)" \
    all_protected "$OUT/stack-protector.txt"
}

# all_protected FILE: stackprotector.py's lines, the program's and those of
# Qt's three libraries among them, each of which calls the check.
all_protected() {
  grep -qx "the program's own code: calls __stack_chk_fail" "$1" &&
    grep -qx "lib/libQt5Core.a: calls __stack_chk_fail" "$1" &&
    grep -qx "lib/libQt5Gui.a: calls __stack_chk_fail" "$1" &&
    grep -qx "lib/libQt5Widgets.a: calls __stack_chk_fail" "$1" &&
    ! grep -qv ': calls __stack_chk_fail$' "$1"
}

# run_console EXE ARGS...: runs a console program of the prefix's
# C:\sonavi-test, printing what it wrote and "exit N". On a terminal of its
# own: the stack protector writes its report to the console (CONOUT$), not to
# stderr, and Wine has a console only on a terminal. Its cursor and title
# codes are taken out; a step to the right is a space.
run_console() {
  local code=0 command
  command=$(printf '%q ' timeout 60 "$WINE" "$@")
  (cd "$WINEPREFIX/drive_c/sonavi-test" && script -qec "$command" /dev/null </dev/null) |
    sed -E 's/\x1b\[1?C/ /g; s/\x1b\[[0-9;?]*[A-Za-z]//g; s/\x1b\][^\x07]*\x07//g' | tr -d '\r' || code=$?
  echo "exit $code"
}

# stack_smash_checks CHECK_EXE: a program with the executable's flags that
# writes past a local array ends with the stack-smashing report instead of
# running on; within bounds it runs to its end.
stack_smash_checks() {
  local out
  cp "$1" "$WINEPREFIX/drive_c/sonavi-test/stack-smash-check.exe"
  # An unhandled exception gets a line in the log, not a dialog waiting for
  # a click.
  wine_reg 'HKCU\Software\Wine\WineDbg' ShowCrashDialog REG_DWORD 0
  out=$(run_console stack-smash-check.exe 16)
  echo "$out" >"$OUT/stack-smash-16.txt"
  check "16 bytes into 16: runs to its end" \
    test "$out" = "$(printf 'wrote 16 bytes\nreturned\nexit 0')"
  out=$(run_console stack-smash-check.exe 64)
  echo "$out" >"$OUT/stack-smash-64.txt"
  { grep -v '^ ' "$OUT/stack-smash-64.txt" | head -n 4; tail -n 1 "$OUT/stack-smash-64.txt"; } | sed 's/^/  /'
  check "64 bytes into 16: stopped with the stack-smashing report" \
    grep -q '\*\*\* stack smashing detected \*\*\*' "$OUT/stack-smash-64.txt"
  # Its own last line is the evidence, not its exit code: Wine's debugger
  # ends it, mostly with the fault's code but now and then with 0.
  check "64 bytes into 16: did not run on" \
    bash -c '! grep -q "^returned" "$1"' _ "$OUT/stack-smash-64.txt"
}

# startup_ms WINDOWS_EXE TITLE: milliseconds from starting the program to its
# window, which is then closed again.
startup_ms() {
  local t0 t1 pid
  t0=$(date +%s%N)
  (cd "$WINEPREFIX/drive_c/sonavi-test" && exec "$WINE" "$1") >>"$WINE_WORK/wine.log" 2>&1 &
  pid=$!
  until window_up "$2"; do
    kill -0 "$pid" 2>/dev/null || return 1
    [ $(( ($(date +%s%N) - t0) / 1000000000 )) -lt 60 ] || { kill "$pid"; return 1; }
    sleep 0.02
  done
  t1=$(date +%s%N)
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  wait_for 10 bash -c '[ -z "$(xdotool search --name "$1" 2>/dev/null)" ]' _ "$2" || true
  echo $(( (t1 - t0) / 1000000 ))
}

median() { LC_ALL=C sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# startup_benchmark BARE_DIALOG_EXE TITLE RUNS: the program's start-up against
# a bare QDialog with the same Qt and flags, taking turns. The goal is a ratio
# of the medians within 5 %, which only a quiet machine measures: it is
# reported. The check fails only past 1.25, beyond what a busy machine's noise
# reaches (1.13 was seen with a second Wine program running).
startup_benchmark() {
  local i ms program=() bare=() mp mb ratio goal
  cp "$1" "$WINEPREFIX/drive_c/sonavi-test/bare-dialog.exe"
  for ((i = 0; i < $3; i++)); do
    ms=$(startup_ms bare-dialog.exe '^Leerer Dialog$') && bare+=("$ms")
    ms=$(startup_ms "$WINE_APP_NAME" "^$2\$") && program+=("$ms")
  done
  if [ ${#program[@]} -ne "$3" ] || [ ${#bare[@]} -ne "$3" ]; then
    fail "start-up: a window did not appear (program: ${program[*]:-none}; bare dialog: ${bare[*]:-none})"
    return
  fi
  mp=$(printf '%s\n' "${program[@]}" | median)
  mb=$(printf '%s\n' "${bare[@]}" | median)
  ratio=$(awk -v p="$mp" -v b="$mb" 'BEGIN { printf "%.3f", p / b }')
  goal=$(awk -v r="$ratio" 'BEGIN { print (r <= 1.05 ? "met" : "missed here") }')
  {
    echo "  start-up in ms, program: ${program[*]}; bare dialog: ${bare[*]}"
    echo "  start-up ratio ${ratio} (medians ${mp} and ${mb} ms); the 5 % goal: ${goal}"
  } | tee "$OUT/startup.txt"
  check "start-up: median ${mp} ms is within 1.25 times a bare dialog's ${mb} ms (ratio ${ratio})" \
    awk -v r="$ratio" 'BEGIN { exit !(r <= 1.25) }'
}
