#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The Debian roots (scripts/lib/debian-root.sh) with a fake mmdebstrap, and
# the toolchain's pins (windows/sources/toolchain.py) with the real apt on a
# small local archive of real .debs, never the network:
# - an image appears only when complete, a failed make leaves nothing, and
#   each failure is one line that names its cause;
# - two runs that need the same new image at once both get it; a run's copy
#   is its own, whatever happens to the image, and is removed without
#   crossing into what is mounted in it; images of other inputs go by age;
# - the toolchain's .debs come from apt-get download at their versions,
#   checked with sha256sum, and go to mmdebstrap by path; what the lock does
#   not pin floats: a newer revision of it in the archive is taken; a lock
#   that lacks a package of the toolchain, a pinned version the archive does
#   not list or does not serve, and another SHA-256 each stop the make with
#   one line.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/../../scripts/lib/debian-root.sh"
source "$here/lib/fake-archive.sh"

work=$(mktemp -d)
trap 'fake_archive_end; rm -rf "$work"' EXIT
export TMPDIR=$work/tmp DEBIAN_ROOT_INPUTS=$work/inputs
mkdir -p "$TMPDIR" "$DEBIAN_ROOT_INPUTS"
passes=0 failures=0
check() {  # check WHAT COMMAND...
    if "${@:2}"; then echo "  ok    $1"; passes=$((passes + 1)); else echo "  FAIL  $1"; failures=$((failures + 1)); fi
}
say() { echo "$*" >>"$work/said"; }

# The archive that debianarchive.py would name: a fixed one here.
debian_root_sources() {
    if [[ -n ${NO_ARCHIVE:-} ]]; then
        echo "no Debian archive here (a test)" >&2
    elif [[ -n ${ARCHIVE:-} ]]; then
        cat "$ARCHIVE"
    else
        printf 'Types: deb\nURIs: http://mirror.example/debian\nSuites: %s\nComponents: main\n' "$1"
    fi
}

# The fake mmdebstrap prints $FAKE_OUTPUT and fails, or, after $FAKE_SLOW
# seconds, writes a tarball of a small root holding its arguments; with
# --variant=custom it runs its setup hook on a root whose sources.list is
# the default one.
mkdir -p "$work/bin"
cat >"$work/bin/mmdebstrap" <<'FAKE'
#!/bin/bash
positional=() setup=()
for a; do
    case $a in
        --setup-hook=*) setup+=("${a#*=}") ;;
        --*) ;;
        *) positional+=("$a") ;;
    esac
done
echo "$*" >>"$FAKE_RUNS"
if [[ " $* " == *" --variant=custom "* ]]; then
    mkdir -p "${positional[1]}/etc/apt"
    echo "deb http://default.example/debian ${positional[0]} main" >"${positional[1]}/etc/apt/sources.list"
    for hook in "${setup[@]}"; do sh -c "$hook" exec "${positional[1]}"; done
    exit 1
fi
# As the real one, it ends a failure with a line of its own.
if [[ -n ${FAKE_OUTPUT:-} ]]; then printf '%s\nE: mmdebstrap failed to run\n' "$FAKE_OUTPUT"; exit 1; fi
sleep "${FAKE_SLOW:-0}"
root=$(mktemp -d)
mkdir -p "$root/etc" "$root/proc"
printf '%s\n' "$@" >"$root/etc/made-with"
[[ ${#positional[@]} -lt 3 ]] || cp "${positional[2]}" "$root/etc/archive"
tar -C "$root" -cf "${positional[1]}" . && rm -rf "$root"
FAKE
chmod +x "$work/bin/mmdebstrap"
export FAKE_RUNS=$work/runs
PATH=$work/bin:$PATH
images=$work/images

image() {  # image [OPTIONS...]: debian_root_image of a root with gcc; sets LINE
    : >"$work/said"
    LINE=
    debian_root_image "$@" "$images" build bookworm "$work/log" say gcc || LINE=$DEBIAN_ROOT_WHY
}
only() { [ "$(cd "$images" && ls -A)" = "$1" ]; }

# --- images -------------------------------------------------------------------
image
made=$DEBIAN_ROOT_IMAGE
check "an image is made: $(basename "$made")" test -f "$made" -a -z "$LINE"
check "nothing else is left beside it" only "$(basename "$made")"
check "mmdebstrap was given the archive" test "$(tar -xOf "$made" ./etc/archive | sed -n 2p)" = "URIs: http://mirror.example/debian"
: >"$work/runs"
image
check "the same inputs: the image is taken as it is" test "$DEBIAN_ROOT_IMAGE" = "$made" -a ! -s "$work/runs"
debian_root_image "$images" build bookworm "$work/log" say gcc make
check "other packages: another image" test "$DEBIAN_ROOT_IMAGE" != "$made" -a -f "$DEBIAN_ROOT_IMAGE"

rm -rf "$images"
FAKE_OUTPUT=$'I: doing things\nE: cannot find package gcc\nI: cleaning up' image
check "mmdebstrap fails: $LINE" test "$LINE" = "mmdebstrap could not make the Debian bookworm root; it said: cannot find package gcc (its whole output: $work/log)"
check "mmdebstrap fails: nothing is left" only ""
check "mmdebstrap fails: nothing is left of what it read" test -z "$(ls -A "$DEBIAN_ROOT_INPUTS")"
# A PATH with what debian_root_image needs, but mmdebstrap.
mkdir -p "$work/bare"
for tool in sha256sum cut cat rm mkdir mktemp; do ln -s "$(command -v "$tool")" "$work/bare/$tool"; done
LINE=$(PATH=$work/bare; debian_root_image "$images" build bookworm "$work/log" say gcc || echo "$DEBIAN_ROOT_WHY")
check "mmdebstrap missing: $LINE" test "$LINE" = "mmdebstrap is missing: install it ('apt-get install mmdebstrap' on Debian or Ubuntu; most Linux distributions package it)"

NO_ARCHIVE=1 image
check "no Debian archive here: said in one line" test "$(cat "$work/said" | head -n 1)" = "no Debian archive here (a test)"
check "no Debian archive here: mmdebstrap is given none, and takes its default" \
    test -z "$(tar -tf "$DEBIAN_ROOT_IMAGE" ./etc/archive 2>/dev/null)"

# Two runs that need the same new image at once both get it.
rm -rf "$images"
( FAKE_SLOW=2 image; echo "$DEBIAN_ROOT_IMAGE $LINE" >"$work/a" ) &
( FAKE_SLOW=2 image; echo "$DEBIAN_ROOT_IMAGE $LINE" >"$work/b" ) &
wait
check "two runs at once: both get the image ($(cat "$work/a"))" \
    test "$(cat "$work/a")" = "$(cat "$work/b")" -a -f "$(cut -d' ' -f1 "$work/a")"
check "two runs at once: one image and nothing else" only "$(basename "$(cut -d' ' -f1 "$work/a")")"

# --- a run's copy ---------------------------------------------------------------
image
debian_root_copy
copy=$DEBIAN_ROOT_DIR
debian_root_unpack "$DEBIAN_ROOT_IMAGE" "$copy"
check "a run's copy is unpacked" test -f "$copy/etc/made-with"
# Another run replaces the image, a prune removes it: the copy stays whole.
touch -d '30 days ago' "$DEBIAN_ROOT_IMAGE"
debian_root_image "$images" build bookworm "$work/log" say gcc make
check "an unused image of other inputs is pruned: $(sed -n 2p "$work/said")" test ! -e "$made" -a -f "$DEBIAN_ROOT_IMAGE"
check "the copy of a pruned image is still whole" test -f "$copy/etc/made-with"
other=$DEBIAN_ROOT_IMAGE
image
check "an image used in the last days is kept" test -f "$other"
mkdir -p "$images/.build-abc.XXX1" "$images/.build-abc.XXX2" && touch -d '2 days ago' "$images/.build-abc.XXX1"
debian_root_prune "$images" build say
check "what a make killed long ago left is removed, one being made now stays" \
    test ! -e "$images/.build-abc.XXX1" -a -d "$images/.build-abc.XXX2"
if [[ $(id -u) -eq 0 ]]; then
    # A file system that a run mounted into its copy, as /proc and /sys
    # are, and that outlived it.
    mkdir -p "$copy/mnt" && mount -t tmpfs sonavi-test "$copy/mnt" && touch "$copy/mnt/keep"
    debian_root_remove "$copy" 2>/dev/null
    check "removing a copy never crosses into what is mounted in it" test -f "$copy/mnt/keep"
    umount "$copy/mnt"
    # The tree bound in, on the same file system: rm's --one-file-system
    # would cross into it.
    mkdir -p "$work/tree" && touch "$work/tree/keep" && mount --bind "$work/tree" "$copy/mnt"
    LINE=$(debian_root_remove "$copy" 2>&1)
    check "a copy with the tree bound in it is not removed: $LINE" test -f "$work/tree/keep" -a \
        "$LINE" = "$(realpath "$copy") is not removed: $(realpath "$copy")/mnt is mounted in it; undo that first (umount -R '$(realpath "$copy")'), then remove it (rm -rf --one-file-system '$(realpath "$copy")')"
    umount "$copy/mnt"
fi
debian_root_remove "$copy"
check "a run's copy is removed afterwards" test ! -e "$copy"
# What a killed run (kill -9) left a day ago goes as the next run makes its
# copy; a copy in use stays.
debian_root_copy && busy=$DEBIAN_ROOT_DIR && debian_root_unpack "$DEBIAN_ROOT_IMAGE" "$busy"
mkdir -p "$TMPDIR/sonavi-root.killed/etc" && touch -d '2 days ago' "$TMPDIR/sonavi-root.killed"
debian_root_copy
check "a copy a killed run left is removed, one in use kept" \
    test ! -e "$TMPDIR/sonavi-root.killed" -a -f "$busy/etc/made-with" -a -d "$DEBIAN_ROOT_DIR"
debian_root_remove "$busy" "$DEBIAN_ROOT_DIR"

# --- the folders ----------------------------------------------------------------
# A relative name is taken from the folder the command starts in, once,
# where it is read: bound as it is, the cache was a folder beside the root's
# copy and went with it.
mkdir -p "$work/here"
at=$(realpath "$work")
while IFS='|' read -r name value folder expected; do
    got=$(cd "$work/here" && env -u SONAVI_WIN_CACHE -u SONAVI_BUILD_ROOTS -u SONAVI_SOURCES "$name=$value" \
        bash -c 'set -u; source "$1"; echo "${!2}|${!3}"' _ "$here/../../scripts/lib/folders.sh" "$name" "$folder")
    check "$name=$value: $got" test "$got" = "$expected|$expected"
done <<CASES
SONAVI_WIN_CACHE|cache|SONAVI_CACHE_DIR|$at/here/cache
SONAVI_BUILD_ROOTS|../roots|SONAVI_ROOTS_DIR|$at/roots
SONAVI_SOURCES|./vendor/|SONAVI_SOURCES|$at/here/vendor
SONAVI_WIN_CACHE|$at/elsewhere/../cache|SONAVI_CACHE_DIR|$at/elsewhere/../cache
CASES

# --- hosts that cannot make or enter roots ---------------------------------------
# As a normal user, tester (a fake id), on hosts faked: the subordinate ids
# and the kernel's settings in files of the test's, util-linux 2.37's
# unshare, a PATH without newuidmap.
mkdir -p "$work/tester" "$work/oldutil" "$work/nouidmap"
cat >"$work/tester/id" <<'FAKE'
#!/bin/sh
case $1 in -u) echo 1000 ;; -un) echo tester ;; *) exec /usr/bin/id "$@" ;; esac
FAKE
cat >"$work/oldutil/unshare" <<'FAKE'
#!/bin/sh
case $1 in
    --version) echo "unshare from util-linux 2.37.2" ;;
    --help) printf ' -r, --map-root-user       map current user to root (implies --user)\n -c, --map-current-user    map current user to itself (implies --user)\n' ;;
    *) exit 1 ;;
esac
FAKE
chmod +x "$work/tester/id" "$work/oldutil/unshare"
for tool in grep sed cat unshare mkdir; do ln -s "$(command -v "$tool")" "$work/nouidmap/$tool"; done
printf 'tester:100000:65536\n' >"$work/subid"
printf 'someone:100000:65536\n' >"$work/subid-other"
as_tester() {  # as_tester SETTING COMMAND...: COMMAND as tester on a host that can, but for SETTING
    (
        sys=$work/sys
        rm -rf "$sys" && mkdir -p "$sys/user" "$sys/kernel"
        echo 15000 >"$sys/user/max_user_namespaces"
        echo 1 >"$sys/kernel/unprivileged_userns_clone"
        echo 0 >"$sys/kernel/apparmor_restrict_unprivileged_userns"
        export DEBIAN_ROOT_PROC_SYS=$sys DEBIAN_ROOT_SUBUID=$work/subid DEBIAN_ROOT_SUBGID=$work/subid
        PATH=$work/tester:$PATH
        eval "$1"
        "${@:2}"
    )
}
while IFS='|' read -r what setting line; do
    LINE=$(as_tester "$setting" debian_root_cannot)
    check "$what: ${LINE:-nothing said}" test "$LINE" = "$line"
done <<CASES
a host that can||
no newuidmap|PATH=$work/tester:$work/nouidmap|newuidmap is missing: as root, apt-get install uidmap (roots are made in a user namespace for anyone but root)
no subordinate ids|DEBIAN_ROOT_SUBGID=$work/subid-other|tester has no subordinate ids for the user namespace of the roots: as root, usermod --add-subuids 100000-165535 --add-subgids 100000-165535 tester
util-linux 2.37 (no --map-auto)|PATH=$work/tester:$work/oldutil:\$PATH|the unshare of util-linux 2.37.2 has no --map-auto, which the roots need for anyone but root: run it as root (sudo), or on a host with util-linux 2.38 or later (Debian 12, Ubuntu 24.04)
user namespaces off|echo 0 >"\$sys/user/max_user_namespaces"|user namespaces are switched off (user.max_user_namespaces = 0), and the roots need one for anyone but root: as root, sysctl -w user.max_user_namespaces=10000
user namespaces for root alone|echo 0 >"\$sys/kernel/unprivileged_userns_clone"|user namespaces are for root alone here (kernel.unprivileged_userns_clone = 0), and the roots need one for anyone but root: as root, sysctl -w kernel.unprivileged_userns_clone=1
AppArmor restricting user namespaces|echo 1 >"\$sys/kernel/apparmor_restrict_unprivileged_userns"|AppArmor restricts user namespaces (kernel.apparmor_restrict_unprivileged_userns = 1), and the roots need one for anyone but root: as root, sysctl -w kernel.apparmor_restrict_unprivileged_userns=0
CASES
# With the image at hand all the same, before anything starts.
image
why_image() { debian_root_image "$@" || echo "$DEBIAN_ROOT_WHY"; }
LINE=$(as_tester 'echo 1 >"$sys/kernel/apparmor_restrict_unprivileged_userns"' \
    why_image "$images" build bookworm "$work/log" say gcc)
check "a host that cannot, an image at hand: told before anything starts" \
    test "$LINE" = "AppArmor restricts user namespaces (kernel.apparmor_restrict_unprivileged_userns = 1), and the roots need one for anyone but root: as root, sysctl -w kernel.apparmor_restrict_unprivileged_userns=0"

# --- a stopped make ----------------------------------------------------------------
# A signal to the script alone, while mmdebstrap (a slow fake) makes an
# image: the make stops, says so, and leaves nothing.
for sig in TERM INT HUP; do
    rm -rf "$images" "$work/stopped"
    : >"$work/runs"
    ( FAKE_SLOW=60 image; echo "$LINE" >"$work/stopped" ) &
    make=$!
    for _ in $(seq 200); do [[ -s $work/runs ]] && break; sleep 0.1; done
    kill -s "$sig" "$make"
    wait "$make"
    check "SIG$sig during a make: $(cat "$work/stopped" 2>/dev/null)" \
        test "$(cat "$work/stopped" 2>/dev/null)" = "stopped by SIG$sig while making the image of the Debian bookworm root; no part of it is left"
    check "SIG$sig during a make: nothing is left in the images' folder, nor of what it read" \
        test -z "$(ls -A "$images")$(ls -A "$DEBIAN_ROOT_INPUTS")"
done

# --- a run in a root -----------------------------------------------------------------
# A root of busybox alone, whose command notes the signal that reaches it.
if [[ -z $(debian_root_cannot) ]] && command -v busybox >/dev/null; then
    debian_root_copy
    tiny=$DEBIAN_ROOT_DIR
    mkdir -p "$tiny/bin" "$tiny/usr/bin" "$tiny/proc" "$tiny/dev" "$tiny/sys" "$tiny/etc" "$work/seen"
    cp "$(command -v busybox)" "$tiny/bin/busybox"
    for tool in sh sleep; do ln -s busybox "$tiny/bin/$tool"; done
    ln -s ../../bin/busybox "$tiny/usr/bin/env"
    cat >"$tiny/bin/stoppable" <<'ROOT'
#!/bin/sh
for sig in INT TERM HUP; do trap "echo $sig >'$1/got'; exit 7" "$sig"; done
: >"$1/started"
sleep 60 &
wait
ROOT
    chmod +x "$tiny/bin/stoppable"
    # What runs in the root: a process whose root is the copy, or the
    # namespace's init and unshare, which name it (a process in the
    # namespace's own mounts may show its root otherwise).
    in_tiny() {
        local p
        { for p in /proc/[0-9]*; do [[ $(readlink "$p/root" 2>/dev/null) != "$tiny" ]] || echo "${p#/proc/}"; done
          pgrep -f -- "--root $tiny" || :; } | sort -u
    }
    for sig in TERM INT HUP; do
        rm -f "$work/seen/"* "$work/ran"
        ( debian_root_run "$tiny" --bind "$work/seen" -- /bin/stoppable "$work/seen"; echo "$?|$DEBIAN_ROOT_STOPPED" >"$work/ran" ) &
        run=$!
        for _ in $(seq 200); do [[ -e $work/seen/started ]] && break; sleep 0.1; done
        kill -s "$sig" "$run"
        wait "$run"
        check "SIG$sig to a run reaches the command in the root: $(cat "$work/seen/got" 2>/dev/null)|$(cat "$work/ran" 2>/dev/null)" \
            test "$(cat "$work/seen/got" 2>/dev/null)|$(cat "$work/ran" 2>/dev/null)" = "$sig|$((128 + $(kill -l "$sig")))|$sig"
        check "SIG$sig to a run: nothing runs in the root when it returns" test -z "$(in_tiny)"
    done
    # A caller's own trap for the signal runs once the namespace has ended.
    rm -f "$work/seen/"* "$work/ran"
    ( trap 'echo "trap $DEBIAN_ROOT_STOPPED, $(in_tiny)" >"$work/ran"; exit 9' TERM
      debian_root_run "$tiny" --bind "$work/seen" -- /bin/stoppable "$work/seen"; echo returned >"$work/ran" ) &
    run=$!
    for _ in $(seq 200); do [[ -e $work/seen/started ]] && break; sleep 0.1; done
    kill -s TERM "$run"
    wait "$run"
    check "SIGTERM to a run whose caller traps it: the command, then the trap: $(cat "$work/seen/got" 2>/dev/null), $(cat "$work/ran" 2>/dev/null)" \
        test "$(cat "$work/seen/got" 2>/dev/null), $(cat "$work/ran" 2>/dev/null)" = "TERM, trap TERM, "
    # The caller's whole process group killed, as kill -9 or a cancelled CI
    # job does: what ran in the root goes with it.
    rm -f "$work/seen/"*
    setsid bash -c 'source "$1"; debian_root_run "$2" --bind "$3" -- /bin/stoppable "$3"' _ \
        "$here/../../scripts/lib/debian-root.sh" "$tiny" "$work/seen" &
    for _ in $(seq 200); do [[ -e $work/seen/started ]] && break; sleep 0.1; done
    kill -s KILL -- "-$!"
    for _ in $(seq 50); do [[ -n $(in_tiny) ]] || break; sleep 0.1; done
    check "the caller's process group killed: nothing runs in the root" test -z "$(in_tiny)"
    LINE=$(debian_root_run "$tiny" --bind seen -- /bin/sh -c 'echo entered' 2>&1)
    check "a relative folder is not bound: $LINE" test "$LINE" = "debian_root_run: --bind seen: not an absolute path"
    debian_root_remove "$tiny"
    check "the copy is removed, the folder bound in it is kept" test ! -e "$tiny" -a -e "$work/seen/started"
fi

# --- one build of a clone at a time ----------------------------------------------------
# A second build waits for the first, whose lock the test holds, before it
# touches build-windows, and says so when it is stopped while it waits.
top=$(cd "$here/../.." && pwd)
exec 9<"$top"
flock 9
SONAVI_WIN_CACHE=$work/cache SONAVI_BUILD_ROOTS=$work/roots SONAVI_DEBIAN_MIRROR=http://mirror.example/debian \
    "$top/windows/build.sh" >"$work/second.log" 2>&1 9<&- &
second=$!
# However slow the machine, it is stopped only once it says it waits.
for _ in $(seq 600); do grep -q 'another build of this clone' "$work/second.log" && break; sleep 0.1; done
kill -s TERM "$second"
rc=0
wait "$second" || rc=$?
exec 9<&-
out=$(cat "$work/second.log")
check "a second build in a clone waits for the first: $(grep -o 'another build.*' <<<"$out" || echo "$out" | tail -n 1)" \
    test -n "$(grep -F "another build of this clone is running; waiting for it to end (flock $top) ..." <<<"$out")"
check "a second build stopped while it waits says so: $(tail -n 1 <<<"$out" | cut -d' ' -f3-) (exit $rc)" \
    test "$rc" = 143 -a -n "$(tail -n 1 <<<"$out" | grep -F "stopped by SIGTERM while waiting for the other build; nothing was changed")"

# --- the toolchain's .debs -------------------------------------------------------
# A small archive of real .debs: an essential package and apt (the base
# system), a compiler that brings in binutils and a library, and cmake;
# apt checks it with its key, which the archive's entry names.
repo=$work/repo
fake_archive_init "$repo"
fake_archive_key "$work/archive-key.gpg"
fake_archive_deb base-files 1 "" yes
fake_archive_deb apt 2.6
fake_archive_deb gcc-x 12 "binutils-x, libisl (>= 0.2)"
fake_archive_deb binutils-x 2.40
fake_archive_deb libisl 0.25
fake_archive_deb cmake-x 3.25
fake_archive_index bookworm
sources() {  # sources DIR: the archive's entry, for the archive at DIR
    printf 'Types: deb\nURIs: file:%s/\nSuites: bookworm\nComponents: main\nSigned-By: %s\n' "$1" "$work/archive-key.gpg" \
        >"$work/archive.sources"
}
sources "$repo"
printf 'gcc-x\ncmake-x\n' >"$work/toolchain.txt"
# lock [NAME=VERSION | NAME!]...: a lock of these packages, NAME! with
# another SHA-256.
lock() {
    local pin name version sha
    for pin; do
        name=${pin%%[=!]*} version=${pin#*=}
        [[ $pin == *=* ]] || version=$(dpkg-deb --field "$repo/pool/${name}"_*_all.deb Version)
        sha=$( { sha256sum <"$repo/pool/${name}_${version}_all.deb" | cut -c1-64; } 2>/dev/null)
        [[ $pin != *! ]] || sha=$(printf '%064d' 0)
        printf 'Package: %s\nVersion: %s\nWhy: test\nChecksums-Sha256:\n %s 1 %s_%s_all.deb\n\n' \
            "$name" "$version" "${sha:-$(printf '%064d' 1)}" "$name" "$version"
    done >"$work/lock"
}
fetch() {  # fetch: toolchain.py fetch into a new folder; sets LINE
    rm -rf "$work/debs"
    LINE=$("$here/../sources/toolchain.py" fetch --arch amd64 --lock "$work/lock" --toolchain "$work/toolchain.txt" \
        "$work/archive.sources" "$work/debs" 2>&1)
}
all="gcc-x binutils-x libisl cmake-x"

# shellcheck disable=SC2086
lock $all
fetch
check "a complete lock: every .deb fetched and named by path" test "$LINE" = "$(for n in $all; do echo "$work/debs/$(basename "$repo/pool/${n}"_*.deb)"; done)"
check "a complete lock: each .deb has its locked SHA-256" bash -c 'cd "$1" && sha256sum --check --strict --quiet SHA256SUMS' _ "$work/debs"

while IFS='|' read -r what locked line; do
    # shellcheck disable=SC2086
    lock $locked
    fetch
    check "$what: $LINE" test "$LINE" = "$line"
done <<CASES
a lock that lacks a package of the toolchain|gcc-x binutils-x libisl|windows/sources.lock does not pin cmake-x, which the toolchain (windows/packages-toolchain.txt) is made of: run scripts/update-lock
a .deb with another SHA-256|gcc-x! binutils-x libisl cmake-x|gcc-x_12_all.deb: not the SHA-256 that windows/sources.lock names (sha256sum --check); nothing was installed
a version the archive does not list|gcc-x binutils-x libisl=0.24 cmake-x|Debian's archive (file:$repo/) does not list libisl 0.24, which windows/sources.lock pins: name a snapshot of Debian's archive that serves it in SONAVI_DEBIAN_MIRROR ("URI [SECURITY_URI]"), or move the lock forward (scripts/update-lock)
CASES

# What the lock does not pin floats with the archive: libisl replaced by a
# newer revision, as a security update replaces a library. Unpinned, the
# toolchain's .debs are fetched as before; pinned, its line names it.
lock gcc-x binutils-x cmake-x
mv "$repo/pool/libisl_0.25_all.deb" "$work/libisl.deb"
fake_archive_deb libisl 0.25+deb12u1
fake_archive_index bookworm
fetch
check "a floating package replaced by a newer revision: the pinned .debs are fetched" \
    test "$LINE" = "$(for n in gcc-x binutils-x cmake-x; do echo "$work/debs/$(basename "$repo/pool/${n}"_*.deb)"; done)"
lock gcc-x binutils-x libisl=0.25 cmake-x
fetch
check "a pinned package replaced by a newer revision: $LINE" \
    test "$LINE" = "Debian's archive (file:$repo/) does not list libisl 0.25, which windows/sources.lock pins: name a snapshot of Debian's archive that serves it in SONAVI_DEBIAN_MIRROR (\"URI [SECURITY_URI]\"), or move the lock forward (scripts/update-lock)"
rm "$repo/pool/libisl_0.25+deb12u1_all.deb"
mv "$work/libisl.deb" "$repo/pool/libisl_0.25_all.deb"
fake_archive_index bookworm

# Listed, but its file is gone from the archive.
lock $all
mv "$repo/pool/libisl_0.25_all.deb" "$work/libisl.deb"
fetch
check "a version listed but not served: ${LINE%%(*}..." \
    bash -c '[[ $1 == "libisl 0.25: Debian'"'"'s archive lists it but does not serve it ("* && $1 == *"): name a snapshot of Debian'"'"'s archive that serves it in SONAVI_DEBIAN_MIRROR"* && $1 != *$'"'"'\n'"'"'* ]]' _ "$LINE"
mv "$work/libisl.deb" "$repo/pool/libisl_0.25_all.deb"
sources "$work/gone"
fetch
check "the archive cannot be read: ${LINE%%:*}: ..." \
    bash -c '[[ $1 == "apt-get update could not read Debian'"'"'s archive (file:$2/): "*"the build root is made once with the network, then reused offline" ]]' _ "$LINE" "$work/gone"
sources "$repo"

# The checked files go to mmdebstrap by path, with the hook that shows them
# inside the root.
rm -rf "$images"
export ARCHIVE=$work/archive.sources
lock $all
image --debs "$(cat "$work/lock")" "$here/../sources/toolchain.py" fetch --arch amd64 --lock "$work/lock" \
    --toolchain "$work/toolchain.txt" --
made_with=$(tar -xOf "$DEBIAN_ROOT_IMAGE" ./etc/made-with 2>/dev/null)
check "the image's toolchain: four .debs by path, the hook that shows them inside" \
    test "$(grep -c '^--include=/.*_all\.deb$' <<<"$made_with")" = 4 -a -n "$(grep -x -- '--hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount' <<<"$made_with")"
lock gcc-x binutils-x libisl
image --debs "$(cat "$work/lock")" "$here/../sources/toolchain.py" fetch --arch amd64 --lock "$work/lock" \
    --toolchain "$work/toolchain.txt" --
check "a lock without a package of the toolchain: no image, one line: $LINE" \
    test "$LINE" = "windows/sources.lock does not pin cmake-x, which the toolchain (windows/packages-toolchain.txt) is made of: run scripts/update-lock"
check "a lock without a package of the toolchain: nothing is left of the make" test "$(ls -A "$images" | grep -v '^build-.*\.tar$')" = ""

echo "build_root: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
