# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Debian roots made with mmdebstrap, and commands run in them, for the Windows
# build's root and CI's runs on another Debian release. Source it, don't run
# it. As root it makes roots in mmdebstrap's root mode and enters them with
# mount and chroot; as anyone else it does the same in a user namespace, in
# which the user is root and their subordinate ids are mapped (mmdebstrap's
# unshare mode; needs uidmap and an entry in /etc/subuid and /etc/subgid).

DEBIAN_ROOT_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The archive a root of SUITE is made from, as sources.list lines: the mirror
# that SONAVI_DEBIAN_MIRROR names ("URI [SECURITY_URI]"), or this machine's own
# Debian mirror from its apt set-up, whichever release it runs; on a machine
# without Debian's apt set-up, nothing: mmdebstrap's default.
debian_root_sources() {  # SUITE
    if [[ -z ${SONAVI_DEBIAN_MIRROR:-} ]] && ! compgen -G '/etc/apt/sources.list*' >/dev/null; then
        return 0
    fi
    "$DEBIAN_ROOT_LIB/../../windows/sources/sourcelock.py" archive-lines "$1"
}

# Checks the .debs that a root installs against DEBIAN_ROOT_DEBS ("SHA256
# FILE" lines), as a customize hook of mmdebstrap: the packages are still in
# apt's cache then. A mismatch fails the hook, and with it the root.
# shellcheck disable=SC2016
DEBIAN_ROOT_DEB_CHECK='cd "$1/var/cache/apt/archives" || exit 1
printf "%s\n" "$DEBIAN_ROOT_DEBS" | while read -r sum name; do
    [ -n "$name" ] || continue
    package=${name%%_*} rest=${name#*_}
    if [ ! -f "$name" ]; then
        echo "sonavi-toolchain: $package ${rest%_*} was not installed from its locked .deb ($name)"
        exit 1
    fi
    if [ "$(sha256sum <"$name" | cut -c1-64)" != "$sum" ]; then
        echo "sonavi-toolchain: $package ${rest%_*}: its .deb does not have the SHA-256 that windows/sources.lock names"
        exit 1
    fi
done'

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

# The namespaces a root is entered in (see above), as a command prefix.
debian_root_unshare() {
    if [[ $(id -u) -eq 0 ]]; then
        echo unshare --mount --pid --fork --propagation unchanged
    else
        echo unshare --map-auto --map-root-user --mount --pid --fork --propagation unchanged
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

# debian_root_prune DIR KEEP MARKER: removes each root in DIR that carries
# MARKER but is not KEEP (made for a lock or package list no longer current,
# about 740 MB each), with one line for each. A root in use (debian_root_run
# holds a shared lock on it) is left alone.
debian_root_prune() {
    local root
    for root in "$1"/*/; do
        root=${root%/}
        [[ $root != "$2" && -f $root/$3 ]] || continue
        if (flock --exclusive --nonblock 9 && debian_root_remove "$root") 9<"$root"; then
            echo "removed $root, a root that nothing current names"
        fi
    done
}

# debian_root_make SUITE DIR LOG [PACKAGE[=VERSION]...]: a new root of SUITE
# in DIR (anything there is replaced) with apt and the packages named, each .deb
# of DEBIAN_ROOT_DEBS ("SHA256  FILE" lines, if set) with that SHA-256, and
# the file DEBIAN_ROOT_MARK (if set) holding DEBIAN_ROOT_MARK_TEXT: written by
# the root's own root, as a user cannot write into a root of their namespace.
# It is made beside DIR and moved there only when complete. On failure prints
# one line that says why (mmdebstrap's output goes to LOG) and returns 1.
debian_root_make() {
    local suite=$1 dir=$2 log=$3 tmp include sources hooks=() mode=root why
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
    # What an earlier run left there is no root: its mark is missing.
    [[ ! -e $dir ]] || debian_root_remove "$dir"
    [[ -z ${DEBIAN_ROOT_DEBS:-} ]] || hooks=(--customize-hook="$DEBIAN_ROOT_DEB_CHECK")
    # shellcheck disable=SC2016
    [[ -z ${DEBIAN_ROOT_MARK:-} ]] ||
        hooks+=(--customize-hook='printf "%s\n" "$DEBIAN_ROOT_MARK_TEXT" >"$1/$DEBIAN_ROOT_MARK"')
    tmp=$(mktemp -d "$dir.new.XXXXXX")
    if DEBIAN_ROOT_DEBS=${DEBIAN_ROOT_DEBS:-} DEBIAN_ROOT_MARK=${DEBIAN_ROOT_MARK:-} \
        DEBIAN_ROOT_MARK_TEXT=${DEBIAN_ROOT_MARK_TEXT:-} mmdebstrap --variant=apt --mode="$mode" \
        ${include:+--include="$include"} "${hooks[@]}" "$suite" "$tmp" "${sources[@]}" >"$log" 2>&1; then
        mv "$tmp" "$dir" && return 0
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

# debian_root_run DIR [--bind PATH]... -- COMMAND...: runs COMMAND as root in
# DIR (a user namespace's root for anyone but root), with /proc, /dev and
# /sys, the host's DNS set-up, each PATH bound at the same place, and a clean
# environment but for the variables named in DEBIAN_ROOT_PASS (names,
# space-separated).
debian_root_run() {
    local dir=$1 binds=() env=(PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8) name ns why
    shift
    why=$(debian_root_cannot)
    [[ -z "$why" ]] || { echo "$why" >&2; return 1; }
    read -ra ns < <(debian_root_unshare)
    while [[ $1 == --bind ]]; do
        binds+=("$2")
        shift 2
    done
    [[ $1 == -- ]] && shift
    for name in ${DEBIAN_ROOT_PASS:-}; do
        [[ -n ${!name+set} ]] && env+=("$name=${!name}")
    done
    # The mounts stay in a namespace of their own. Inside a chroot (this very
    # function, one level up) / is no mount point and cannot be made private,
    # and needs not be: the level above made it private already.
    # Held while it runs, so that no prune removes the root under it.
    flock --shared "$dir" "${ns[@]}" bash -c '
        mount --make-rprivate / 2>/dev/null || true
        set -e
        dir=$1 nbinds=$2
        shift 2
        mount -t proc proc "$dir/proc"
        mount --rbind /dev "$dir/dev"
        mount --rbind /sys "$dir/sys"
        cp -L /etc/resolv.conf "$dir/etc/resolv.conf" 2>/dev/null || true
        for ((i = 0; i < nbinds; i++)); do
            mkdir -p "$dir$1"
            mount --bind "$1" "$dir$1"
            shift
        done
        exec chroot "$dir" /usr/bin/env -i "$@"
    ' _ "$dir" "${#binds[@]}" "${binds[@]}" "${env[@]}" "$@"
}
