#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The making of a Debian root (scripts/lib/debian-root.sh) with a fake
# mmdebstrap, never the network: the one line that each failure prints, and
# that a root appears only when complete and a failed one leaves nothing.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/lib/debian-root.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0 failures=0
check() {  # check WHAT COMMAND...
    if "${@:2}"; then echo "  ok    $1"; passes=$((passes + 1)); else echo "  FAIL  $1"; failures=$((failures + 1)); fi
}

# A PATH with the tools debian_root_make uses and a fake mmdebstrap that
# prints $FAKE_OUTPUT and fails, or makes a root when FAKE_OUTPUT is empty.
mkdir -p "$work/bin" "$work/bare"
for tool in mktemp sed grep head tail rm mv mkdir cat; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
    ln -s "$(command -v "$tool")" "$work/bare/$tool"
done
cat >"$work/bin/mmdebstrap" <<'FAKE'
#!/bin/bash
for target; do :; done
for a; do [[ -d $a ]] && target=$a; done
if [[ -n ${FAKE_OUTPUT:-} ]]; then printf '%s\n' "$FAKE_OUTPUT"; exit 1; fi
echo root >"$target/made"
FAKE
chmod +x "$work/bin/mmdebstrap"

make_root() {  # make_root PATH_DIR OUTPUT: sets LINE to what debian_root_make said
    rm -rf "$work/roots" && mkdir -p "$work/roots"
    LINE=$(PATH=$1 FAKE_OUTPUT=$2 debian_root_make bookworm "$work/roots/r" "$work/log" gcc=1.0)
}
left_nothing() { [ -z "$(ls -A "$work/roots")" ]; }

make_root "$work/bin" ""
check "a root is made and moved into place" test -f "$work/roots/r/made"
check "nothing of it is left beside" test "$(ls "$work/roots")" = r

make_root "$work/bare" ""
check "mmdebstrap missing: $LINE" \
    test "$LINE" = "mmdebstrap is missing: install it ('apt-get install mmdebstrap' on Debian or Ubuntu; most Linux distributions package it)"
check "mmdebstrap missing: nothing made" left_nothing

make_root "$work/bin" "E: Version '12.2.0-14' for 'gcc-mingw-w64-x86-64-posix' was not found"
check "a version no longer served: $LINE" \
    test "$LINE" = "Debian's archive no longer serves gcc-mingw-w64-x86-64-posix 12.2.0-14: name a snapshot of the archive that does in SONAVI_DEBIAN_MIRROR (or move windows/sources.lock forward: scripts/update-lock)"
check "a version no longer served: nothing left" left_nothing

make_root "$work/bin" "W: Failed to fetch http://archive.example/debian/dists/bookworm/InRelease  Temporary failure resolving 'archive.example'
E: apt-get update failed"
check "no network: $LINE" \
    test "$LINE" = "no network: the Debian bookworm root is made once from Debian's archive, then reused offline"
check "no network: nothing left" left_nothing

make_root "$work/bin" "E: something else broke"
check "another failure names mmdebstrap's last error: $LINE" \
    test "$LINE" = "mmdebstrap could not make the Debian bookworm root: E: something else broke"

echo "build_root: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
