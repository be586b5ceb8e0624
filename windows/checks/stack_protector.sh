#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# windows/checks/exe/stackprotector.py and hardening.sh's all_protected on small
# link maps: every archive of the chain's prefix that the map shows is named,
# a prefix whose path has spaces and parentheses too, never another one's
# that only begins like it; an archive that never calls the check fails
# all_protected; a map that links nothing of the prefix stops with one line.
# Usage: stack_protector.sh (silent and 0 when all pass)
set -euo pipefail
checks=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
source "$checks/exe/hardening.sh"

# A map of ld -Map --cref: the program's object, Qt's three libraries and a
# plugin from PREFIX, one archive of OTHER; CALLERS, paths in PREFIX, are
# those of them that call __stack_chk_fail.
map() {  # PREFIX OTHER CALLERS...
  local prefix=$1 other=$2 a
  shift 2
  local archives=("$prefix/lib/libQt5Core.a" "$prefix/lib/libQt5Gui.a" "$prefix/lib/libQt5Widgets.a"
    "$prefix/plugins/imageformats/libqgif.a" "$other/lib/libextra.a")
  echo "Archive member included to satisfy reference by file (symbol)"
  echo
  for a in "${archives[@]}"; do printf '%s(x.o)\n                              CMakeFiles/p.dir/main.cpp.obj (f)\n' "$a"; done
  echo
  echo "Cross Reference Table"
  echo
  echo "Symbol                                            File"
  echo "__stack_chk_fail                                  /usr/lib/gcc/libssp.a(ssp.o)"
  echo "                                                  CMakeFiles/p.dir/main.cpp.obj"
  for a in "$@"; do echo "                                                  $prefix/$a(x.o)"; done
}

# the map's prefix|the prefix asked for|another prefix|the archives that call
# it|all_protected passes (0)|the lines wanted
while IFS='|' read -r prefix asked other callers passes want; do
  # shellcheck disable=SC2086 # CALLERS are words
  map "$prefix" "$other" $callers >"$work/map"
  out=$(/usr/bin/python3 "$checks/exe/stackprotector.py" "$work/map" "$asked" 2>&1) || out="exit $?: $out"
  want=${want//WORK/$work}
  [ "$(tr '\n' ';' <<<"$out")" = "$want" ] || fail "$prefix: wanted $want, got $(tr '\n' ';' <<<"$out")"
  echo "$out" >"$work/out"
  rc=0
  all_protected "$work/out" || rc=1
  [ "$rc" = "$passes" ] || fail "$prefix, callers $callers: all_protected gave $rc"
done <<'CASES'
/c/prefix|/c/prefix|/c/prefix2|lib/libQt5Core.a lib/libQt5Gui.a lib/libQt5Widgets.a plugins/imageformats/libqgif.a|0|the program's own code: calls __stack_chk_fail;lib/libQt5Core.a: calls __stack_chk_fail;lib/libQt5Gui.a: calls __stack_chk_fail;lib/libQt5Widgets.a: calls __stack_chk_fail;plugins/imageformats/libqgif.a: calls __stack_chk_fail;
/tmp/Eigene Dateien (ä)/prefix|/tmp/Eigene Dateien (ä)/prefix/|/x|lib/libQt5Core.a lib/libQt5Gui.a lib/libQt5Widgets.a plugins/imageformats/libqgif.a|0|the program's own code: calls __stack_chk_fail;lib/libQt5Core.a: calls __stack_chk_fail;lib/libQt5Gui.a: calls __stack_chk_fail;lib/libQt5Widgets.a: calls __stack_chk_fail;plugins/imageformats/libqgif.a: calls __stack_chk_fail;
/c/prefix|/c/prefix|/c/other|lib/libQt5Core.a lib/libQt5Gui.a lib/libQt5Widgets.a|1|the program's own code: calls __stack_chk_fail;lib/libQt5Core.a: calls __stack_chk_fail;lib/libQt5Gui.a: calls __stack_chk_fail;lib/libQt5Widgets.a: calls __stack_chk_fail;plugins/imageformats/libqgif.a: never calls __stack_chk_fail;
/c/prefix|/c/pre|/c/other|lib/libQt5Core.a lib/libQt5Gui.a lib/libQt5Widgets.a|1|exit 1: stackprotector.py: WORK/map links nothing of /c/pre;
CASES

[ "$failures" -eq 0 ] || { echo "stack_protector: $failures failed"; exit 1; }
