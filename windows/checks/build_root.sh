#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The making of Debian roots (scripts/lib/debian-root.sh) with a fake
# mmdebstrap that runs its hooks in mmdebstrap's order, and a fake apt-get,
# never the network:
# - the one line that each failure prints; a root appears only when complete
#   and a failed one leaves nothing;
# - the toolchain's .debs are checked before any package is installed: a
#   wrong SHA-256, an empty list, a package of the toolchain's source packages
#   without a SHA-256, a locked .deb not fetched each stop the make;
# - two runs at once make one root and both use it; what a killed make left
#   is removed; a prune removes old roots but never one in use or being made.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/lib/debian-root.sh"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passes=0 failures=0
check() {  # check WHAT COMMAND...
    if "${@:2}"; then echo "  ok    $1"; passes=$((passes + 1)); else echo "  FAIL  $1"; failures=$((failures + 1)); fi
}

# A PATH with only the tools debian_root_make needs, without mmdebstrap.
mkdir -p "$work/bin" "$work/bare"
for tool in mktemp sed grep head tail rm mv mkdir cat sh sha256sum cut cp id; do
    ln -s "$(command -v "$tool")" "$work/bare/$tool"
done
# The fake mmdebstrap prints $FAKE_OUTPUT and fails, or (after $FAKE_SLOW
# seconds) makes a root: its essential hooks, then the install of the
# packages asked for (a line in $FAKE_RUNS), then its customize hooks.
cat >"$work/bin/mmdebstrap" <<'FAKE'
#!/bin/bash
essential=() customize=() positional=()
for a; do
    case $a in
        --include=*) export MMDEBSTRAP_INCLUDE=${a#*=} ;;
        --essential-hook=*) essential+=("${a#*=}") ;;
        --customize-hook=*) customize+=("${a#*=}") ;;
        --*) ;;
        *) positional+=("$a") ;;
    esac
done
target=${positional[1]}
if [[ -n ${FAKE_OUTPUT:-} ]]; then printf '%s\n' "$FAKE_OUTPUT"; exit 1; fi
sleep "${FAKE_SLOW:-0}"
echo "make $target from $((${#positional[@]} - 2)) sources.list lines" >>"$FAKE_RUNS"
mkdir -p "$target/var/cache/apt/archives"
export MMDEBSTRAP_APT_CONFIG=$target/apt.conf
for hook in ${essential[@]+"${essential[@]}"}; do "$hook" "$target" || exit 1; done
echo "install $MMDEBSTRAP_INCLUDE" >>"$FAKE_RUNS"
for hook in ${customize[@]+"${customize[@]}"}; do "$hook" "$target" || exit 1; done
FAKE
# The fake apt-get fetches the .debs of $FAKE_DEBS into the root's cache.
cat >"$work/bin/apt-get" <<'FAKE'
#!/bin/bash
cp "$FAKE_DEBS"/*.deb "$(dirname "$APT_CONFIG")/var/cache/apt/archives/"
FAKE
chmod +x "$work/bin/"*
export FAKE_RUNS=$work/runs FAKE_DEBS=$work/served
fakes=$work/bin:$PATH

make_root() {  # make_root PATH_DIR OUTPUT: sets LINE to what debian_root_make said
    rm -rf "$work/roots" && mkdir -p "$work/roots"
    LINE=$(PATH=$1 FAKE_OUTPUT=$2 debian_root_make bookworm "$work/roots/r" "$work/log" gcc=1.0)
}
left_nothing() { [ -z "$(ls -A "$work/roots")" ]; }

make_root "$fakes" ""
check "a root is made and moved into place" test -d "$work/roots/r/var"
check "nothing of it is left beside" test "$(ls "$work/roots")" = r

make_root "$work/bare" ""
check "mmdebstrap missing: $LINE" \
    test "$LINE" = "mmdebstrap is missing: install it ('apt-get install mmdebstrap' on Debian or Ubuntu; most Linux distributions package it)"
check "mmdebstrap missing: nothing made" left_nothing

while IFS='|' read -r what output line; do
    make_root "$fakes" "$(printf '%b' "$output")"
    check "$what: $LINE" test "$LINE" = "$line"
    check "$what: nothing left" left_nothing
done <<'CASES'
a version no longer served|E: Version '12.2.0-14' for 'gcc-mingw-w64-x86-64-posix' was not found|Debian's archive no longer serves gcc-mingw-w64-x86-64-posix 12.2.0-14: name a snapshot of the archive that does in SONAVI_DEBIAN_MIRROR (or move windows/sources.lock forward: scripts/update-lock)
no network|W: Failed to fetch http://archive.example/debian/dists/bookworm/InRelease  Temporary failure resolving 'archive.example'\nE: apt-get update failed|no network: the Debian bookworm root is made once from Debian's archive, then reused offline
another failure|E: something else broke|mmdebstrap could not make the Debian bookworm root: E: something else broke
CASES

rm -rf "$work/roots" && mkdir -p "$work/roots"
PATH=$fakes debian_root_make --mark .mark "key=abc" bookworm "$work/roots/r" "$work/log" gcc=1.0
check "the root carries its mark" test "$(cat "$work/roots/r/.mark" 2>&1)" = "key=abc"

# --- the toolchain's .debs, checked before anything is installed ------------
# Real .debs: two of the source package gcc-cross, one of headers, one that is
# not the toolchain's.
deb() {  # deb NAME VERSION ARCH [SOURCE]
    local d=$work/pkg/$1
    mkdir -p "$d/DEBIAN" "$work/debs"
    printf 'Package: %s\nVersion: %s\nArchitecture: %s\n%sMaintainer: Test <test@example.org>\nDescription: test\n' \
        "$1" "$2" "$3" "${4:+Source: $4
}" >"$d/DEBIAN/control"
    dpkg-deb --build --root-owner-group "$d" "$work/debs/$1_$2_$3.deb" >/dev/null
}
deb gcc 1.0 amd64 "gcc-cross (5)"
deb gcc-base 1.0 amd64 gcc-cross
deb headers 2.0-1 all
deb other 7 all
sums() {  # sums NAME...: "SHA256  FILE" of each .deb; NAME! for a wrong one
    local name
    for name; do
        if [[ $name == *! ]]; then
            printf '%064d  %s\n' 0 "$(basename "$work/debs/${name%!}"_*.deb)"
        else
            printf '%s  %s\n' "$(sha256sum <"$work/debs/$name"_*.deb | cut -c1-64)" "$(basename "$work/debs/$name"_*.deb)"
        fi
    done
}
while IFS='|' read -r what served locked line; do
    rm -rf "$work/roots" "$work/served" && mkdir -p "$work/roots" "$work/served"
    for name in $served; do cp "$work/debs/$name"_*.deb "$work/served/"; done
    : >"$work/runs"
    # shellcheck disable=SC2086
    LINE=$(PATH=$fakes debian_root_make --toolchain "$(sums $locked)" bookworm "$work/roots/r" "$work/log" \
        gcc=1.0 gcc-base=1.0 headers=2.0-1 other)
    if [ -z "$line" ]; then
        check "$what: the root is made" test -d "$work/roots/r" -a -z "$LINE"
    else
        check "$what: $LINE" test "$LINE" = "$line"
        check "$what: nothing was installed, nothing left" test ! -s "$work/runs" -o "$(grep -c install "$work/runs")" = 0
        check "$what: no root" left_nothing
    fi
done <<'CASES'
every .deb of the toolchain's sources locked|gcc gcc-base headers other|gcc gcc-base headers|
a .deb with another SHA-256|gcc gcc-base headers other|gcc! gcc-base headers|gcc 1.0: its .deb does not have the SHA-256 that windows/sources.lock names; nothing was built and no root kept
an empty list|gcc gcc-base headers other||no SHA-256 of the toolchain's .debs to check them against (windows/sources.lock names none); nothing was built and no root kept
a package of the toolchain's sources without a SHA-256|gcc gcc-base headers other|gcc headers|gcc-base 1.0 comes from gcc-cross, as the locked toolchain does, but windows/sources.lock names no SHA-256 for it: run scripts/update-lock; nothing was built and no root kept
a locked .deb not fetched|gcc gcc-base other|gcc gcc-base headers|headers 2.0-1: apt did not fetch its locked .deb (headers_2.0-1_all.deb) for the root; nothing was built and no root kept
CASES

# --- kept roots: one make for two runs, a killed make, pruning --------------
say() { :; }
get() {  # get ROOTS: debian_root_get of a root of the fake in a subshell
    ( PATH=$fakes debian_root_get --mark .mark "$1" bookworm bookworm "$work/log.$BASHPID" say gcc=1.0 &&
        echo "$DEBIAN_ROOT_DIR" ) || echo "failed: $DEBIAN_ROOT_WHY"
}
roots=$work/kept
rm -rf "$roots" && : >"$work/runs"
FAKE_SLOW=2 get "$roots" >"$work/a" &
FAKE_SLOW=2 get "$roots" >"$work/b" &
wait
check "two runs at once: both get the root ($(cat "$work/a") and $(cat "$work/b"))" \
    test -d "$(cat "$work/a")/var" -a "$(cat "$work/a")" = "$(cat "$work/b")"
check "two runs at once: one make" test "$(grep -c '^make' "$work/runs")" = 1
check "two runs at once: one root and its lock" test "$(cd "$roots" && ls -d -- * | wc -l)" = 2
current=$(cat "$work/a")

# A machine whose apt set-up names no Debian mirror: mmdebstrap's default,
# said in one line.
: >"$work/runs"
said=$(debian_root_sources() { :; }
    unset SONAVI_DEBIAN_MIRROR
    PATH=$fakes debian_root_get --mark .mark "$work/no-mirror" bookworm bookworm "$work/log.m" echo gcc=1.0)
check "no Debian entries: ${said%%$'\n'*}" test "$said" = "this machine's apt set-up names no Debian mirror: the roots come from mmdebstrap's default one; name another in SONAVI_DEBIAN_MIRROR (\"URI [SECURITY_URI]\")
making the Debian bookworm root $work/no-mirror/bookworm-$(printf '%s\n' gcc=1.0 '' | sha256sum | cut -c1-12) (a few minutes, once) ...
made $work/no-mirror/bookworm-$(printf '%s\n' gcc=1.0 '' | sha256sum | cut -c1-12)"
check "no Debian entries: mmdebstrap is given no mirror" grep -q ' from 0 sources.list lines$' "$work/runs"

# A make killed half-way: the mark missing, a half-made one beside it.
rm -f "$current/.mark" && mkdir -p "$current.new.AbC123/var" && : >"$work/runs"
check "after a killed make: the root is made anew" test "$(get "$roots")" = "$current" -a -f "$current/.mark"
check "after a killed make: nothing of it left" test "$(cd "$roots" && ls -d -- *)" = "$(basename "$current")
$(basename "$current").lock"

# Roots of other locks go when one is made; one in use, one being made, other
# kinds and other folders stay.
rm -rf "$roots" && mkdir -p "$roots"/{bookworm-old,bookworm-older.new.x1,bookworm-busy,bookworm-making.new.x2,trixie-wine-1,notes}
for r in bookworm-old bookworm-busy trixie-wine-1; do touch "$roots/$r/.mark"; done
# hold MODE FILE: holds a lock on FILE for a while; the process that holds it
# is the one whose id $! gives.
hold() { bash -c 'exec 9>>"$2" && flock "$1" 9 && exec sleep 10' _ "$@" & }
hold --shared "$roots/bookworm-busy.lock"
busy=$!
hold --exclusive "$roots/bookworm-making.lock"
making=$!
sleep 0.5
current=$(get "$roots")
check "old roots and a half-made one removed" test ! -e "$roots/bookworm-old" -a ! -e "$roots/bookworm-older.new.x1"
check "the current root, one in use, one being made, other kinds and folders kept" \
    test -d "$current/var" -a -d "$roots/bookworm-busy" -a -d "$roots/bookworm-making.new.x2" \
    -a -d "$roots/trixie-wine-1" -a -d "$roots/notes"
kill "$busy" "$making" 2>/dev/null; wait "$busy" "$making" 2>/dev/null
said=$(debian_root_prune "$roots" "$current" .mark)
check "once free, they go, one line each" test "$said" = "removed $roots/bookworm-busy, a root that nothing current names
removed $roots/bookworm-making.new.x2, a root that nothing current names"

# A root in use by a command in it (debian_root_run holds its lock) stays.
hold --shared "$(debian_root_lock "$current")"
busy=$!
sleep 0.5
mkdir -p "$roots/bookworm-other" && touch "$roots/bookworm-other/.mark"
said=$(debian_root_prune "$roots" "$roots/bookworm-other" .mark)
check "a root in use is kept" test -d "$current" -a -z "$said"
kill "$busy" 2>/dev/null; wait "$busy" 2>/dev/null
# So does one that a run of an older checkout uses, which locks the folder.
bash -c 'exec 9<"$1" && flock --shared 9 && exec sleep 10' _ "$roots/bookworm-other" &
busy=$!
sleep 0.5
said=$(debian_root_prune "$roots" "$current" .mark)
check "a root in use by an older checkout is kept" test -d "$roots/bookworm-other" -a -z "$said"
kill "$busy" 2>/dev/null; wait "$busy" 2>/dev/null

echo "build_root: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
