# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Debian roots made with mmdebstrap, and commands run in them, for the Windows
# build's root and CI's runs on another Debian release. Source it, don't run
# it. As root it makes roots in mmdebstrap's root mode; as anyone else in a
# user namespace, in which the user is root and their subordinate ids are
# mapped (mmdebstrap's unshare mode; needs uidmap and an entry in /etc/subuid
# and /etc/subgid). What runs elsewhere has a file of its own beside this one:
# debian-root-hooks/ (run by mmdebstrap as it makes a root) and
# debian-root-enter (run in the root's namespaces to enter it).
#
# A kept root (debian_root_get) has a lock file beside it, DIR.lock: it is
# made, checked and replaced under an exclusive lock, and used under a shared
# one, so that no other run removes or replaces it while it is in use.

DEBIAN_ROOT_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# chroot, mount and the like live in /usr/sbin, which a normal user's login
# PATH lacks; they are found there whatever the caller's PATH.
case ":$PATH:" in *:/usr/sbin:*) ;; *) PATH=$PATH:/usr/sbin ;; esac
case ":$PATH:" in *:/sbin:*) ;; *) PATH=$PATH:/sbin ;; esac

# The archive a root of SUITE is made from, as sources.list lines: the mirror
# that SONAVI_DEBIAN_MIRROR names ("URI [SECURITY_URI]"), or this machine's own
# Debian mirror from its apt set-up, whichever Debian it runs and however its
# entries name their suites. Nothing where the machine has no Debian entries
# (another distribution, no apt): mmdebstrap's default then.
debian_root_sources() {  # SUITE
    "$DEBIAN_ROOT_LIB/../../windows/sources/sourcelock.py" archive-lines "$1"
}

DEBIAN_ROOT_DEFAULT_MIRROR="this machine's apt set-up names no Debian mirror: the roots come from mmdebstrap's default one; name another in SONAVI_DEBIAN_MIRROR (\"URI [SECURITY_URI]\")"

# Prints why this user cannot make or enter roots, if they cannot.
debian_root_cannot() {
    [[ $(id -u) -eq 0 ]] && return 0
    local user
    user=$(id -un)
    if ! command -v newuidmap >/dev/null; then
        echo "newuidmap is missing: as root, apt-get install uidmap (roots are made in a user namespace for anyone but root)"
    elif ! grep -q "^$user:" /etc/subuid 2>/dev/null || ! grep -q "^$user:" /etc/subgid 2>/dev/null; then
        echo "$user has no subordinate ids for the user namespace of the roots: as root, usermod --add-subuids 100000-165535 --add-subgids 100000-165535 $user"
    fi
}

# debian_root_remove DIR...: removes roots (or what is left of one), whose
# files a user's namespace owns.
debian_root_remove() {
    if [[ $(id -u) -eq 0 ]]; then
        rm -rf "$@"
    else
        unshare --map-auto --map-root-user rm -rf "$@"
    fi
}

# debian_root_make [--toolchain SUMS] [--mark NAME TEXT] SUITE DIR LOG
# [PACKAGE[=VERSION]...]: a new root of SUITE in DIR, which must not exist,
# with apt and the packages named. With --toolchain, every .deb of the
# toolchain's source packages is checked against SUMS ("SHA256  FILE" lines)
# before anything of them is unpacked (debian-root-hooks/check-toolchain);
# with --mark, the file NAME in the root holds TEXT, written by the root's own
# root, as a user cannot write into a root of their namespace. It is made
# beside DIR and renamed to DIR only when complete. On failure prints one line
# that says why (mmdebstrap's output goes to LOG) and returns 1.
debian_root_make() {
    local hooks=() mode=root why tmp include sources=()
    local -x DEBIAN_ROOT_TOOLCHAIN DEBIAN_ROOT_MARK DEBIAN_ROOT_MARK_TEXT
    while [[ ${1:-} == --* ]]; do
        case $1 in
            --toolchain) DEBIAN_ROOT_TOOLCHAIN=$2 hooks+=(--essential-hook="$DEBIAN_ROOT_LIB/debian-root-hooks/check-toolchain")
                shift 2 ;;
            --mark) DEBIAN_ROOT_MARK=$2 DEBIAN_ROOT_MARK_TEXT=$3 hooks+=(--customize-hook="$DEBIAN_ROOT_LIB/debian-root-hooks/mark")
                shift 3 ;;
            *) echo "debian_root_make: unknown option $1"; return 1 ;;
        esac
    done
    local suite=$1 dir=$2 log=$3
    shift 3
    if ! command -v mmdebstrap >/dev/null; then
        echo "mmdebstrap is missing: install it ('apt-get install mmdebstrap' on Debian or Ubuntu; most Linux distributions package it)"
        return 1
    fi
    why=$(debian_root_cannot)
    [[ -z "$why" ]] || { echo "$why"; return 1; }
    [[ $(id -u) -eq 0 ]] || mode=unshare
    include=$(IFS=,; echo "$*")
    mapfile -t sources < <(debian_root_sources "$suite")
    tmp=$(mktemp -d "$dir.new.XXXXXX")
    if mmdebstrap --variant=apt --mode="$mode" ${include:+--include="$include"} "${hooks[@]}" \
        "$suite" "$tmp" "${sources[@]}" >"$log" 2>&1 < /dev/null; then
        # A rename: DIR appears complete or not at all.
        mv --no-target-directory "$tmp" "$dir" && return 0
    fi
    debian_root_remove "$tmp"
    local missing mismatch
    mismatch=$(sed -n 's/^sonavi-toolchain: //p' "$log" | head -n 1)
    if [[ -n "$mismatch" ]]; then
        echo "$mismatch; nothing was built and no root kept"
        return 1
    fi
    missing=$(sed -n "s/^E: Version '\(.*\)' for '\(.*\)' was not found.*/\2 \1/p" "$log" | head -n 1)
    if [[ -n "$missing" ]]; then
        echo "Debian's archive no longer serves $missing: name a snapshot of the archive that does in SONAVI_DEBIAN_MIRROR (or move windows/sources.lock forward: scripts/update-lock)"
    elif grep -qE 'Temporary failure resolving|Could not resolve|Network is unreachable|Failed to fetch|Could not connect|Unable to connect' "$log"; then
        echo "no network: the Debian $suite root is made once from Debian's archive, then reused offline"
    else
        echo "mmdebstrap could not make the Debian $suite root: $(grep -E '^(E|W): ' "$log" | tail -n 1)"
    fi
    return 1
}

# The lock file of the kept root DIR.
debian_root_lock() { echo "$1.lock"; }

# debian_root_prune DIR KEEP MARK: removes each root in DIR of KEEP's kind
# (its name up to the last "-") that carries MARK but is not KEEP, made for a
# lock or package list no longer current (about 740 MB each), and what a
# killed make left of one, with one line for each. A root in use or being
# made (its lock held) is left alone.
debian_root_prune() {
    local root lock kind
    kind=$(basename "$2")
    kind=${kind%-*}
    for root in "$1/$kind"-*/; do
        root=${root%/}
        [[ $root != "$2" && $root != "$2".new.* && ! -L $root ]] || continue
        [[ $root == *.new.* || -f $root/$3 ]] || continue
        lock=$(debian_root_lock "${root%.new.*}")
        # Runs of an older checkout lock the root's folder itself.
        if (flock --exclusive --nonblock 9 && flock --exclusive --nonblock 8 && debian_root_remove "$root") \
            9>>"$lock" 8<"$root"; then
            echo "removed $root, a root that nothing current names"
        fi
    done
}

# debian_root_get [--toolchain SUMS] --mark NAME ROOTS KIND SUITE LOG SAY
# [PACKAGE[=VERSION]...]: the kept root of SUITE with these packages (and
# toolchain and archive) in ROOTS, made if it is not there yet, as
# debian_root_make makes it: its folder in DEBIAN_ROOT_DIR, KIND-KEY, KEY
# naming what it was made from. Returns with a shared lock on it held on the
# file descriptor DEBIAN_ROOT_FD until the shell ends, so that no other run
# prunes it. The root is made, or what a killed make left is removed, under
# an exclusive lock: another run making the same root is waited for. Its roots
# of the same kind that nothing current names are pruned after a make. SAY
# (a command) tells the progress, one line each. On failure it returns 1 with
# the one line that says why in DEBIAN_ROOT_WHY.
debian_root_get() {
    local toolchain=() mark key sources line
    if [[ $1 == --toolchain ]]; then
        toolchain=(--toolchain "$2")
        shift 2
    fi
    [[ $1 == --mark ]] || { DEBIAN_ROOT_WHY="debian_root_get: --mark NAME is needed"; return 1; }
    mark=$2
    shift 2
    local roots=$1 kind=$2 suite=$3 log=$4 say=$5
    shift 5
    sources=$(debian_root_sources "$suite")
    [[ -n $sources || -n ${SONAVI_DEBIAN_MIRROR:-} ]] || $say "$DEBIAN_ROOT_DEFAULT_MIRROR"
    key=$({ printf '%s\n' "$@" "${toolchain[@]:1}" "$sources"; } | sha256sum | cut -c1-12)
    DEBIAN_ROOT_DIR=$roots/$kind-$key
    mkdir -p "$roots"
    exec {DEBIAN_ROOT_FD}>>"$(debian_root_lock "$DEBIAN_ROOT_DIR")"

    for _ in 1 2 3; do
        debian_root_wait --shared "$say"
        [[ -f $DEBIAN_ROOT_DIR/$mark ]] && return 0
        debian_root_wait --exclusive "$say"
        [[ -f $DEBIAN_ROOT_DIR/$mark ]] && continue
        # No mark: nothing there is a root; a killed make may have left some.
        debian_root_remove "$DEBIAN_ROOT_DIR" "$DEBIAN_ROOT_DIR".new.*
        $say "making the Debian $suite root $DEBIAN_ROOT_DIR (a few minutes, once) ..."
        if ! DEBIAN_ROOT_WHY=$(debian_root_make "${toolchain[@]}" --mark "$mark" "key=$key" \
            "$suite" "$DEBIAN_ROOT_DIR" "$log" "$@"); then
            flock --unlock "$DEBIAN_ROOT_FD"
            return 1
        fi
        $say "made $DEBIAN_ROOT_DIR"
        while read -r line; do $say "$line"; done < <(debian_root_prune "$roots" "$DEBIAN_ROOT_DIR" "$mark")
    done
    DEBIAN_ROOT_WHY="$DEBIAN_ROOT_DIR went away three times while it was being taken into use"
    return 1
}

# debian_root_wait MODE SAY: takes the lock of debian_root_get's root, saying
# so when another run holds it first.
debian_root_wait() {
    flock "$1" --nonblock "$DEBIAN_ROOT_FD" && return
    $2 "waiting for another run that is making $DEBIAN_ROOT_DIR ..."
    flock "$1" "$DEBIAN_ROOT_FD"
}

# debian_root_run DIR [--bind PATH]... [--pass NAME]... -- COMMAND...: runs
# COMMAND as root in DIR (a user namespace's root for anyone but root), with
# /proc, /dev and /sys, the host's DNS set-up, each PATH bound at the same
# place, and a clean environment but for the variables NAME. A kept root is
# used under its shared lock (debian_root_get), taken here too.
debian_root_run() {
    local dir=$1 args=() ns why name
    shift
    why=$(debian_root_cannot)
    [[ -z "$why" ]] || { echo "$why" >&2; return 1; }
    while [[ $1 != -- ]]; do
        case $1 in
            --bind) args+=(--bind "$2") ;;
            --pass) name=$2; [[ -z ${!name+set} ]] || args+=(--setenv "$name=${!name}") ;;
            *) echo "debian_root_run: unknown option $1" >&2; return 2 ;;
        esac
        shift 2
    done
    shift
    if [[ $(id -u) -eq 0 ]]; then
        ns=(unshare --mount --pid --fork --propagation unchanged)
    else
        ns=(unshare --map-auto --map-root-user --mount --pid --fork --propagation unchanged)
    fi
    # The command holds a lock of its own, not the one that debian_root_get
    # left open in this shell.
    (
        debian_root_release
        exec flock --shared "$(debian_root_lock "$dir")" \
            "${ns[@]}" "$DEBIAN_ROOT_LIB/debian-root-enter" --root "$dir" "${args[@]}" -- "$@"
    )
}

# Lets go of the lock that debian_root_get took, so that what this shell
# starts later does not hold it.
debian_root_release() {
    [[ -z ${DEBIAN_ROOT_FD:-} ]] || exec {DEBIAN_ROOT_FD}>&-
    DEBIAN_ROOT_FD=
}
