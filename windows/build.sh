#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Cross-builds build-windows/Sonavi-Voreinstellungen.exe, as root or as any
# user (in a user namespace); scripts/build-windows runs it. On any Linux host with mmdebstrap it runs
# itself again in a private copy of a Debian 12 root with the locked
# toolchain, whose image is made once and kept (build-root.sh); everything
# below happens in that copy.
#
# It runs in four steps, each a file of windows/steps/ to read in turn:
#
#   sources.sh   the toolchain and every dependency's locked source, checked
#   chain.sh     the static Qt and the libraries behind it: each dependency
#                of windows/deps/ (one file each, with its locked source,
#                options, patches and why), built in the order
#                windows/steps/deps.sh gives, as a stage of its own in a cache
#                outside the repository
#   program.sh   the program, linked against that Qt
#   postlink.sh  its notices and component list, checked against the link map
#
# The first run builds the chain (about half an hour on two cores); later
# runs reuse it and take a few minutes. A source moved forward
# (scripts/update-lock NAME) or an option or patch changed in a dependency's
# file builds that dependency and the ones after it anew; a new compiler
# builds them all.
#
# Usage: scripts/build-windows [--fetch-only]
#   --fetch-only  fetch and check every locked source and the toolchain's
#                 versions; build nothing
#        windows/build.sh --run COMMAND [ARG...]
#                 runs COMMAND (of this tree) in the build root instead, so
#                 that every byte of a release comes from it: scripts/release
#                 does so; SONAVI_ROOT_BIND names one more folder the command
#                 needs to see
#        windows/build.sh --run-unpinned COMMAND [ARG...]
#                 the same in the lock root, which has no toolchain and so
#                 needs no complete lock: scripts/update-lock
#
# Environment:
#   SONAVI_WIN_CACHE  cache folder (default:
#                     ${XDG_CACHE_HOME:-~/.cache}/sonavi-voreinstellungen)
#   SONAVI_WIN_JOBS   parallel jobs (default: number of cores)
#   SONAVI_SOURCES    a folder of locked files, looked in after sources/ and
#                     before the cache
#   SONAVI_BUILD_ROOTS  folder of the build roots (default:
#                     ${XDG_CACHE_HOME:-~/.cache}/sonavi-voreinstellungen-roots)
set -euo pipefail

ARGS=("$@")
RUN=()
FETCH_ONLY=0
case "${1:-}" in
  "") ;;
  --fetch-only) FETCH_ONLY=1 ;;
  --run | --run-unpinned) [ $# -ge 2 ] || { echo "usage: windows/build.sh $1 COMMAND [ARG...]" >&2; exit 2; }
    RUN=("${@:2}") ;;
  *) echo "usage: scripts/build-windows [--fetch-only]" >&2; exit 2 ;;
esac

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ROOT/scripts/lib/folders.sh"
CACHE=$SONAVI_CACHE_DIR
JOBS=${SONAVI_WIN_JOBS:-$(nproc)}
TOOL_DIR=$CACHE/toolbin
LOG_DIR=$CACHE/logs
BUILD_DIR=$ROOT/build-windows
EXE_NAME=Sonavi-Voreinstellungen.exe
TOOLCHAIN_FILE=$ROOT/windows/cmake/mingw-w64-x86_64.cmake

START=$(date +%s)
mkdir -p "$CACHE" "$LOG_DIR"
if [ -n "${SONAVI_BUILD_LOG:-}" ]; then
  LOG=$SONAVI_BUILD_LOG
else
  # One of its own for each run, also for two started in the same second.
  LOG=$(mktemp --suffix=.log "$LOG_DIR/build-windows-$(date +%Y%m%d-%H%M%S)-XXXX")
  ln -sfn "$LOG" "$LOG_DIR/latest.log"
fi
source "$ROOT/windows/steps/common.sh"
source "$ROOT/windows/steps/deps.sh"

# --- the build root ----------------------------------------------------------
if [ -z "${SONAVI_IN_BUILD_ROOT:-}" ]; then
  # What the host needs, before anything reads the lock with it: installed as
  # root on Debian, else named in one line.
  source "$ROOT/scripts/lib/common.sh"
  ensure_packages "$ROOT/windows/packages-host.txt" || exit 1
fi
source "$ROOT/windows/build-root.sh"
if [ -z "${SONAVI_IN_BUILD_ROOT:-}" ]; then
  if [ ${#RUN[@]} -eq 0 ] && [ "$FETCH_ONLY" -eq 0 ]; then
    # One build of a clone at a time: each begins by removing build-windows.
    # The lock is on the clone's folder, which no build removes; the build
    # in the root inherits it and holds it to its end.
    exec {lock_fd}<"$ROOT"
    if ! flock --nonblock "$lock_fd"; then
      # Waited for in the background, so that a signal is answered at once;
      # its answer is in place before the wait is said.
      flock "$lock_fd" &
      lock_pid=$!
      for sig in INT:130 TERM:143 HUP:129; do
        trap "kill $lock_pid 2>/dev/null; echo '[build-windows] stopped by SIG${sig%:*} while waiting for the other build; nothing was changed'; exit ${sig#*:}" "${sig%:*}"
      done
      say "another build of this clone is running; waiting for it to end (flock $ROOT) ..."
      wait "$lock_pid"
      trap - INT TERM HUP
    fi
  fi
  if [ ${#RUN[@]} -eq 0 ]; then
    say "log: $LOG"
    say "cache: $CACHE"
  fi
  if [ "${ARGS[0]:-}" = --run-unpinned ]; then
    lock_root_image
  else
    build_root_image
    [ ${#RUN[@]} -gt 0 ] || say "build root: a private copy of $DEBIAN_ROOT_IMAGE"
  fi
  run_in_root "$DEBIAN_ROOT_IMAGE" "${ARGS[@]}"
  exit
fi
if [ ${#RUN[@]} -gt 0 ]; then
  cd "$ROOT" && exec "${RUN[@]}"
fi

# --- in the build root: the four steps ---------------------------------------
# A build stopped by a signal removes its temporary folders (EXIT traps) too.
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
source "$ROOT/windows/steps/sources.sh"
source "$ROOT/windows/steps/chain.sh"
if [ "$FETCH_ONLY" -eq 1 ]; then
  chain_stages
  last=${stage_of[${DEPS_ORDER[-1]}]}
  built="not built yet"
  [ -f "$last/stamp" ] && built="built"
  say "every locked source is at hand and checked; the chain for them, $last, is $built"
  exit 0
fi
build_chain
source "$ROOT/windows/steps/program.sh"
source "$ROOT/windows/steps/postlink.sh"

total=$(( $(date +%s) - START ))
size=$(stat -c %s "$exe")
say "program built in $(fmt_secs "$app_secs")"
for dep in "${DEPS_ORDER[@]}"; do say "  $dep: ${dep_ident[$dep]}"; done
if [ ${#chain_built_now[@]} -gt 0 ]; then
  say "uncached build (${chain_built_now[*]} built this run): $(fmt_secs "$total") in total"
else
  say "cached build (Qt reused): $(fmt_secs "$total") in total; the uncached build of Qt and its libraries took $(fmt_secs "$chain_secs")"
fi
write_buildinfo "$BUILD_DIR/build-root.buildinfo"
say "built in a copy of $SONAVI_IN_BUILD_ROOT; its packages: $BUILD_DIR/build-root.buildinfo"
say "$exe: $size bytes ($((size / 1024 / 1024)) MiB), SHA-256 $(sha256sum <"$exe" | cut -d' ' -f1)"
