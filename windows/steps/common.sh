# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# What every step of windows/build.sh uses: its progress lines and the log.
# LOG and RUN are the build's.

# Progress goes to stdout, or to stderr while it only prepares another
# command's run (--run), whose output is that command's alone.
say() { printf '[build-windows %s] %s\n' "$(date +%H:%M:%S)" "$*" | tee -a "$LOG" >&$((${#RUN[@]} ? 2 : 1)); }
die() { say "ERROR: $*"; say "full log: $LOG"; exit 1; }
fmt_secs() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# Runs a long command with its output in the log, printing a heartbeat so a
# half-hour build does not look hung. WATCH names the folder whose object
# files the heartbeat counts.
run_logged() {  # WHAT COMMAND...
  local what=$1; shift
  local t0=$SECONDS
  say "$what ..."
  "$@" >>"$LOG" 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    local i
    for i in $(seq 60); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 1
    done
    if kill -0 "$pid" 2>/dev/null; then
      local objs
      objs=$(find "${WATCH:-$BUILD_DIR}" -name '*.o' -o -name '*.obj' 2>/dev/null | wc -l || true)
      say "  ... $what: $(fmt_secs $((SECONDS - t0))) so far, $objs object files"
    fi
  done
  if ! wait "$pid"; then
    tail -n 40 "$LOG" | sed 's/^/    | /'
    die "$what failed"
  fi
  say "$what done in $(fmt_secs $((SECONDS - t0)))"
}

in_dir() { (cd "$1" && shift && "$@"); }  # DIR COMMAND...
