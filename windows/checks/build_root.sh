#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The making of a Debian root (scripts/lib/debian-root.sh) with a fake
# mmdebstrap, never the network: the one line that each failure prints, and
# that a root appears only when complete and a failed one leaves nothing; a
# .deb whose SHA-256 is not the locked one fails the root.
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
for tool in mktemp sed grep head tail rm mv mkdir cat sh sha256sum cut cp id; do
    ln -s "$(command -v "$tool")" "$work/bin/$tool"
    ln -s "$(command -v "$tool")" "$work/bare/$tool"
done
# It "installs" the .debs of $FAKE_DEBS into the root's apt cache and runs a
# customize hook, as mmdebstrap does, before the cache is cleaned.
cat >"$work/bin/mmdebstrap" <<'FAKE'
#!/bin/bash
for target; do :; done
for a; do [[ -d $a ]] && target=$a; done
if [[ -n ${FAKE_OUTPUT:-} ]]; then printf '%s\n' "$FAKE_OUTPUT"; exit 1; fi
mkdir -p "$target/var/cache/apt/archives"
[[ -z ${FAKE_DEBS:-} ]] || cp "$FAKE_DEBS"/*.deb "$target/var/cache/apt/archives/"
for a; do
    [[ $a == --customize-hook=* ]] || continue
    sh -c "${a#--customize-hook=}" sh "$target" || exit 1
done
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

# The toolchain's .debs against the lock's SHA-256s.
mkdir -p "$work/debs"
echo "the compiler" >"$work/debs/gcc_1.0_amd64.deb"
echo "the headers" >"$work/debs/headers_2.0-1_all.deb"
locked="$(sha256sum <"$work/debs/gcc_1.0_amd64.deb" | cut -c1-64)  gcc_1.0_amd64.deb
$(sha256sum <"$work/debs/headers_2.0-1_all.deb" | cut -c1-64)  headers_2.0-1_all.deb"
debs_root() {  # debs_root SUMS: sets LINE
    rm -rf "$work/roots" && mkdir -p "$work/roots"
    LINE=$(PATH=$work/bin FAKE_OUTPUT= FAKE_DEBS=$work/debs DEBIAN_ROOT_DEBS=$1 \
        debian_root_make bookworm "$work/roots/r" "$work/log" gcc=1.0 headers=2.0-1)
}
debs_root "$locked"
check "the locked .debs: the root is made" test -f "$work/roots/r/made"
rm -rf "$work/roots" && mkdir -p "$work/roots"
PATH=$work/bin DEBIAN_ROOT_MARK=.mark DEBIAN_ROOT_MARK_TEXT="key=abc" debian_root_make bookworm "$work/roots/r" "$work/log" gcc=1.0
check "the root carries its mark" test "$(cat "$work/roots/r/.mark" 2>&1)" = "key=abc"
debs_root "$(printf '%064d' 0)  gcc_1.0_amd64.deb
${locked#*$'\n'}"
check "a .deb with another SHA-256: $LINE" \
    test "$LINE" = "gcc 1.0: its .deb does not have the SHA-256 that windows/sources.lock names; nothing was built and no root kept"
check "a .deb with another SHA-256: nothing left" left_nothing
debs_root "$locked
$(printf '%064d' 0)  cmake_3.25.1-1_amd64.deb"
check "a locked .deb not installed: $LINE" \
    test "$LINE" = "cmake 3.25.1-1 was not installed from its locked .deb (cmake_3.25.1-1_amd64.deb); nothing was built and no root kept"

# Roots of other locks go when a new one is made; other folders stay.
rm -rf "$work/roots" && mkdir -p "$work/roots"/{bookworm-old,bookworm-new,bookworm-older,notes}
for r in old new older; do touch "$work/roots/bookworm-$r/.sonavi-build-root"; done
said=$(debian_root_prune "$work/roots" "$work/roots/bookworm-new" .sonavi-build-root)
check "old roots removed, the current one and other folders kept" \
    test "$(ls "$work/roots" | tr '\n' ' ')" = "bookworm-new notes "
check "one line for each root removed" test "$said" = "removed $work/roots/bookworm-old, a root that nothing current names
removed $work/roots/bookworm-older, a root that nothing current names"
# A root in use (another build in it) stays.
mkdir -p "$work/roots/bookworm-busy" && touch "$work/roots/bookworm-busy/.sonavi-build-root"
flock --shared "$work/roots/bookworm-busy" sleep 5 &
busy=$!
sleep 0.5
said=$(debian_root_prune "$work/roots" "$work/roots/bookworm-new" .sonavi-build-root)
check "a root in use is kept" test -d "$work/roots/bookworm-busy" -a -z "$said"
kill "$busy" 2>/dev/null; wait "$busy" 2>/dev/null

echo "build_root: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
