# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Debian roots for the Windows build, its Wine checks and CI's runs on another
# Debian release, kept as sbuild's unshare mode keeps them: mmdebstrap makes
# an image (a tarball) once for each set of inputs, and each run unpacks a
# private copy of it, works there and removes it. No run writes into anything
# that another run uses, so runs of any checkout, of any age, can share the
# folder of images. Source it, don't run it.
#
# As root the images are made in mmdebstrap's root mode and unpacked as they
# are; as anyone else in a user namespace in which the user is root and their
# subordinate ids are mapped (mmdebstrap's unshare mode; needs uidmap and an
# entry in /etc/subuid and /etc/subgid). debian-root-enter, beside this file,
# enters a copy.

DEBIAN_ROOT_LIB=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
DEBIAN_ROOT_TOP=$(cd "$DEBIAN_ROOT_LIB/../.." && pwd)

# chroot, mount and the like live in /usr/sbin, which a normal user's login
# PATH lacks; they are found there whatever the caller's PATH.
case ":$PATH:" in *:/usr/sbin:*) ;; *) PATH=$PATH:/usr/sbin ;; esac
case ":$PATH:" in *:/sbin:*) ;; *) PATH=$PATH:/sbin ;; esac

# An image not used for this long, made for other inputs, is removed.
DEBIAN_ROOT_KEEP_DAYS=${DEBIAN_ROOT_KEEP_DAYS:-14}
# How mmdebstrap makes every image: the apt variant, kept as a tarball with
# apt's lists. Part of every image's key.
DEBIAN_ROOT_OPTIONS=(--variant=apt --format=tar --skip=cleanup/apt/lists)
DEBIAN_ROOT_RECIPE="mmdebstrap ${DEBIAN_ROOT_OPTIONS[*]}; unpacked without ./dev/*"
# Where what mmdebstrap reads as a subordinate id is put while it makes an
# image: a folder that anyone may enter, as a home or a private TMPDIR may
# not be.
DEBIAN_ROOT_INPUTS=${DEBIAN_ROOT_INPUTS:-/var/tmp}

# debian_root_sources SUITE: the archive a root of SUITE is made from, as
# deb822 paragraphs: SONAVI_DEBIAN_MIRROR, or the Debian archive that this
# machine's apt names (windows/sources/debianarchive.py). Nothing where the
# machine names none; why is said on stderr.
debian_root_sources() {
    "$DEBIAN_ROOT_TOP/windows/sources/debianarchive.py" "$1"
}

# Where debian_root_cannot reads the subordinate ids and the kernel's
# settings; a test points them at files of its own.
DEBIAN_ROOT_SUBUID=${DEBIAN_ROOT_SUBUID:-/etc/subuid}
DEBIAN_ROOT_SUBGID=${DEBIAN_ROOT_SUBGID:-/etc/subgid}
DEBIAN_ROOT_PROC_SYS=${DEBIAN_ROOT_PROC_SYS:-/proc/sys}

# Prints why this user cannot make or enter roots, if they cannot, in one
# line with the command that mends it. Only root needs no user namespace.
debian_root_cannot() {
    [[ $(id -u) -eq 0 ]] && return 0
    local user version sys=$DEBIAN_ROOT_PROC_SYS
    user=$(id -un)
    if ! command -v newuidmap >/dev/null || ! command -v newgidmap >/dev/null; then
        echo "newuidmap is missing: as root, apt-get install uidmap (roots are made in a user namespace for anyone but root)"
    elif ! grep -q "^$user:" "$DEBIAN_ROOT_SUBUID" 2>/dev/null || ! grep -q "^$user:" "$DEBIAN_ROOT_SUBGID" 2>/dev/null; then
        echo "$user has no subordinate ids for the user namespace of the roots: as root, usermod --add-subuids 100000-165535 --add-subgids 100000-165535 $user"
    elif ! unshare --help 2>/dev/null | grep -q -- --map-auto; then
        # util-linux before 2.38 (Ubuntu 22.04) cannot map subordinate ids.
        version=$(unshare --version 2>/dev/null | sed -n '1s/^unshare from //p')
        echo "the unshare of ${version:-this util-linux} has no --map-auto, which the roots need for anyone but root: run it as root (sudo), or on a host with util-linux 2.38 or later (Debian 12, Ubuntu 24.04)"
    elif [[ $(cat "$sys/user/max_user_namespaces" 2>/dev/null) == 0 ]]; then
        echo "user namespaces are switched off (user.max_user_namespaces = 0), and the roots need one for anyone but root: as root, sysctl -w user.max_user_namespaces=10000"
    elif [[ $(cat "$sys/kernel/unprivileged_userns_clone" 2>/dev/null) == 0 ]]; then
        echo "user namespaces are for root alone here (kernel.unprivileged_userns_clone = 0), and the roots need one for anyone but root: as root, sysctl -w kernel.unprivileged_userns_clone=1"
    elif [[ $(cat "$sys/kernel/apparmor_restrict_unprivileged_userns" 2>/dev/null) == 1 ]]; then
        # Ubuntu 24.04: unshare and mmdebstrap would get a namespace without
        # the rights to map ids or mount.
        echo "AppArmor restricts user namespaces (kernel.apparmor_restrict_unprivileged_userns = 1), and the roots need one for anyone but root: as root, sysctl -w kernel.apparmor_restrict_unprivileged_userns=0"
    fi
}

# debian_root_as_root COMMAND...: COMMAND as the root of the roots' files:
# the user themself, or, for anyone else, the user namespace that owns them.
debian_root_as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    else
        unshare --map-auto --map-root-user "$@"
    fi
}

# debian_root_image [--debs KEY COMMAND...] IMAGES KIND SUITE LOG SAY
# [PACKAGE...]: the image of a root of SUITE with apt and the packages named,
# made in IMAGES as KIND-NAME.tar if it is not there yet; NAME is a hash of
# every input. Its path goes to DEBIAN_ROOT_IMAGE. With --debs, the image
# also holds the .debs that COMMAND SOURCES DIR puts into DIR and names, one
# path a line (SOURCES: a file with the archive the root is made from), which
# apt installs as they are; KEY says which files they are. SAY (a command)
# tells the progress, one line each. An image is written under a temporary
# name and renamed into place only when complete, so two runs that need it
# at once both make it and both succeed. The root keeps apt's lists, from
# which debianarchive.py reads its archive inside. On failure
# DEBIAN_ROOT_WHY holds the one line that says why and it returns 1;
# mmdebstrap's output is in LOG. Stopped by SIGINT, SIGTERM or SIGHUP, it
# removes what it made, names the signal in DEBIAN_ROOT_STOPPED and
# DEBIAN_ROOT_WHY, then runs the caller's trap for it, or returns 128 + its
# number.
debian_root_image() {
    local debs_key='' debs_cmd=() sources key tmp='' input='' why mode=root
    if [[ $1 == --debs ]]; then
        debs_key=$2
        shift 2
        while [[ $1 != -- ]]; do debs_cmd+=("$1"); shift; done
        shift
    fi
    local images=$1 kind=$2 suite=$3 log=$4 say=$5
    shift 5
    DEBIAN_ROOT_WHY= DEBIAN_ROOT_STOPPED=
    sources=$(debian_root_sources "$suite" 2>"$log.why") || {
        DEBIAN_ROOT_WHY="$(cat "$log.why")"; rm -f "$log.why"; return 1; }
    [[ ! -s $log.why ]] || $say "$(cat "$log.why")"
    rm -f "$log.why"
    key=$(printf '%s\n' "$DEBIAN_ROOT_RECIPE" "$suite" "$@" "$sources" "$debs_key" | sha256sum | cut -c1-12)
    DEBIAN_ROOT_IMAGE=$images/$kind-$key.tar
    if [[ ! -f $DEBIAN_ROOT_IMAGE ]] && ! command -v mmdebstrap >/dev/null; then
        DEBIAN_ROOT_WHY="mmdebstrap is missing: install it ('apt-get install mmdebstrap' on Debian or Ubuntu; most Linux distributions package it)"
        return 1
    fi
    # Said before anything starts, the image at hand or not: unpacking and
    # entering it need the same as making it.
    why=$(debian_root_cannot)
    [[ -z $why ]] || { DEBIAN_ROOT_WHY=$why; return 1; }
    if [[ -f $DEBIAN_ROOT_IMAGE ]]; then
        # Its time tells the prune that it is still in use.
        touch -c "$DEBIAN_ROOT_IMAGE" 2>/dev/null || true
        return 0
    fi
    [[ $(id -u) -eq 0 ]] || mode=unshare
    # From here on a signal stops the make: it is passed on to what runs,
    # and what the make has written goes, whoever sent it.
    local saved rc=0 sig
    saved=$(trap -p INT TERM HUP)
    for sig in INT TERM HUP; do trap "debian_root_pass $sig" "$sig"; done
    debian_root_make "$@" || rc=$?
    trap - INT TERM HUP
    eval "$saved"
    rm -rf ${tmp:+"$tmp"} ${input:+"$input"}
    if [[ -n $DEBIAN_ROOT_STOPPED ]]; then
        DEBIAN_ROOT_WHY="stopped by SIG$DEBIAN_ROOT_STOPPED while making the image of the Debian $suite root; no part of it is left"
        debian_root_raise
        return $((128 + $(kill -l "$DEBIAN_ROOT_STOPPED")))
    fi
    [[ $rc -eq 0 ]] || return 1
    $say "made $DEBIAN_ROOT_IMAGE"
    debian_root_prune "$images" "$kind" "$say"
}

# debian_root_make [PACKAGE...]: the make of debian_root_image, with its
# locals; sets tmp and input, which the caller removes. Returns 1 with
# DEBIAN_ROOT_WHY set, or as soon as DEBIAN_ROOT_STOPPED is.
debian_root_make() {
    mkdir -p "$images"
    # The image is written beside its place, so that the rename is one step;
    # what mmdebstrap reads in its user namespace, as a subordinate id, lies
    # in a folder that anyone may read, as a home folder may not be.
    tmp=$(mktemp -d "$images/.$kind-$key.XXXXXX") || { tmp=; DEBIAN_ROOT_WHY="cannot make a folder in $images"; return 1; }
    input=$(mktemp -d "$DEBIAN_ROOT_INPUTS/sonavi-make.XXXXXX") && chmod a+rx "$input" ||
        { DEBIAN_ROOT_WHY="cannot make a folder in $DEBIAN_ROOT_INPUTS"; return 1; }
    [[ -z $DEBIAN_ROOT_STOPPED ]] || return 1
    local opts=("${DEBIAN_ROOT_OPTIONS[@]}" --mode="$mode") mirror=()
    if [[ -n $sources ]]; then
        # mmdebstrap reads a deb822 archive from a file.
        mirror=("$input/archive.sources")
        printf '%s\n' "$sources" >"$input/archive.sources"
        chmod a+r "$input/archive.sources"
    fi
    [[ $# -eq 0 ]] || opts+=(--include="$(IFS=,; echo "$*")")
    if [[ ${#debs_cmd[@]} -gt 0 ]]; then
        local deb
        mkdir "$input/debs"
        if [[ -z $sources ]]; then
            debian_root_default_sources "$mode" "$suite" "$input" >"$input/archive.list"
            [[ -z $DEBIAN_ROOT_STOPPED ]] || return 1
            [[ -s $input/archive.list ]] || {
                DEBIAN_ROOT_WHY="mmdebstrap names no default archive for $suite to fetch the toolchain from: name one in SONAVI_DEBIAN_MIRROR (\"URI [SECURITY_URI]\")"
                return 1; }
        fi
        if ! debian_root_wait "${debs_cmd[@]}" "${mirror[0]:-$input/archive.list}" "$input/debs" \
            >"$input/list" 2>"$input/errors"; then
            [[ -z $DEBIAN_ROOT_STOPPED ]] || return 1
            cat "$input/errors" >>"$log"
            DEBIAN_ROOT_WHY=$(cat "$input/list")
            DEBIAN_ROOT_WHY=${DEBIAN_ROOT_WHY:-"${debs_cmd[0]} failed: $(tail -n 1 "$input/errors") (all it said: $log)"}
            return 1
        fi
        chmod -R a+rX "$input/debs"
        # Installed as they are, and seen inside the root through Debian's
        # own hook.
        while IFS= read -r deb; do opts+=(--include="$deb"); done <"$input/list"
        opts+=(--hook-dir=/usr/share/mmdebstrap/hooks/file-mirror-automount)
    fi
    $say "making the image of the Debian $suite root, $DEBIAN_ROOT_IMAGE (a few minutes, once) ..."
    if debian_root_wait mmdebstrap "${opts[@]}" "$suite" "$tmp/image.tar" ${mirror[@]+"${mirror[@]}"} \
        >"$log" 2>&1 </dev/null && [[ -z $DEBIAN_ROOT_STOPPED ]]; then
        mv --no-target-directory "$tmp/image.tar" "$DEBIAN_ROOT_IMAGE" && return 0
        DEBIAN_ROOT_WHY="cannot move the image into $images"
        return 1
    fi
    # mmdebstrap's first error line is the cause; those after it say only
    # that it stopped. Quoted, with where the rest is.
    DEBIAN_ROOT_WHY="mmdebstrap could not make the Debian $suite root; it said: $(grep -m 1 -E '^E: ' "$log" | cut -c4-) (its whole output: $log)"
    return 1
}

# debian_root_default_sources MODE SUITE TMP: the sources.list lines that
# mmdebstrap uses for SUITE when it is given no archive, as it writes them
# before it fetches anything.
debian_root_default_sources() {
    # The hook's output reaches only mmdebstrap's stderr; stopping there
    # fetches nothing.
    # shellcheck disable=SC2016  # $1 is the hook's
    mmdebstrap --variant=custom --mode="$1" --skip=check/empty \
        --setup-hook='cat "$1"/etc/apt/sources.list >&2; exit 1' "$2" "$3/default" 2>&1 >/dev/null </dev/null |
        grep -E '^deb(-src)? '
    debian_root_remove "$3/default"
}

# debian_root_prune IMAGES KIND SAY: removes the images of KIND made for other
# inputs that no run has used for DEBIAN_ROOT_KEEP_DAYS days (about 1 GB
# each), and what a make killed a day ago left. Safe: a run touches its image
# as it takes it, then unpacks its own copy and needs the image no more, and
# one that is reading it still reads the file it opened.
debian_root_prune() {
    local file
    while IFS= read -r file; do
        $3 "removed $file, an image that no run has used for $DEBIAN_ROOT_KEEP_DAYS days"
    done < <(find "$1" -maxdepth 1 -type f -name "$2-*.tar" -mtime "+$DEBIAN_ROOT_KEEP_DAYS" -print -delete)
    while IFS= read -r -d '' file; do
        debian_root_remove "$file" && $3 "removed $file, what a make killed a day ago left"
    done < <(find "$1" -mindepth 1 -maxdepth 1 -type d -name ".$2-*" -mmin +1440 -print0)
}

# debian_root_copy: a new folder for a private copy of a root, under TMPDIR
# (or /var/tmp, which is on disk), in DEBIAN_ROOT_DIR. The caller sets its
# trap to remove it (debian_root_remove) before it unpacks anything there.
# Copies that a killed run (kill -9, a crash) left a day ago are removed
# first: no run takes that long.
debian_root_copy() {
    local tmp=${TMPDIR:-/var/tmp} old
    while IFS= read -r -d '' old; do
        debian_root_remove "$old"
    done < <(find "$tmp" -mindepth 1 -maxdepth 1 -type d \( -name 'sonavi-root.*' -o -name 'sonavi-make.*' \) \
        -user "$(id -u)" -mmin +1440 -print0 2>/dev/null)
    DEBIAN_ROOT_DIR=$(mktemp -d "$tmp/sonavi-root.XXXXXX")
}

# debian_root_unpack IMAGE DIR: the root in IMAGE unpacked into the empty
# folder DIR (debian_root_copy). On failure DEBIAN_ROOT_WHY says why.
debian_root_unpack() {
    local out
    # Device nodes cannot be made in a user namespace, and need not be:
    # /dev is the host's, bound as the copy is entered.
    # The folder itself keeps its own time, which tells debian_root_copy
    # that it is in use, and gets the mode of a root's /.
    out=$(debian_root_as_root tar --extract --file="$1" --directory="$2" --exclude='./dev/*' --no-overwrite-dir \
        --same-owner --same-permissions --numeric-owner --xattrs --xattrs-include='*' 2>&1 &&
        debian_root_as_root chmod 755 "$2" 2>&1) && return 0
    DEBIAN_ROOT_WHY="could not unpack $1 into $2: $(tail -n 1 <<<"${out:-tar or chmod failed}")"
    return 1
}

# debian_root_remove DIR...: removes private roots, whose files belong to the
# roots' root, never crossing into a file system mounted in them. rm's
# --one-file-system does not tell a bind mount of the same file system (the
# tree, the cache) from the copy's own folders: a copy with anything mounted
# in it is not removed at all.
debian_root_remove() {
    local dir mounted
    for dir; do
        [[ -e $dir ]] || continue
        dir=$(realpath "$dir")
        # mountinfo's fifth field, with its octal escapes of blanks.
        mounted=$(awk -v dir="$dir" '{
            path = $5; out = ""
            while (match(path, /\\[0-7][0-7][0-7]/)) {
                out = out substr(path, 1, RSTART - 1) sprintf("%c", (substr(path, RSTART + 1, 1) * 64 + substr(path, RSTART + 2, 1) * 8 + substr(path, RSTART + 3, 1)))
                path = substr(path, RSTART + 4)
            }
            path = out path
            if (path == dir || index(path, dir "/") == 1) { print path; exit }
        }' /proc/self/mountinfo)
        [[ -z $mounted ]] || {
            echo "$dir is not removed: $mounted is mounted in it; undo that first (umount -R '$dir'), then remove it (rm -rf --one-file-system '$dir')" >&2
            return 1; }
    done
    debian_root_as_root rm -rf --one-file-system "$@"
}

# debian_root_wait [--init] COMMAND...: runs COMMAND in a session of its own
# and waits for it, its standard input kept. SIGINT, SIGTERM or SIGHUP that
# reach this shell meanwhile are passed on to COMMAND and all it started, as
# a terminal passes on Ctrl-C (with --init, to COMMAND's child alone: the
# init of the namespace that unshare COMMAND makes, which passes it on so),
# and the first is named in DEBIAN_ROOT_STOPPED. In a session of its own a
# signal reaches COMMAND once, from here, and not again from the terminal or
# from timeout's process group. Returns COMMAND's status.
debian_root_wait() {
    local saved rc sig
    DEBIAN_ROOT_TO=self
    [[ $1 != --init ]] || { DEBIAN_ROOT_TO=init; shift; }
    saved=$(trap -p INT TERM HUP)
    for sig in INT TERM HUP; do trap "debian_root_pass $sig" "$sig"; done
    # A command started with & would ignore SIGINT; set back, it stops. Out
    # of the caller's process group, a kill of that group (kill -9, a CI
    # job cancelled) would miss it: it dies with this shell instead.
    env --default-signal=INT,QUIT setsid setpriv --pdeathsig KILL "$@" <&0 &
    DEBIAN_ROOT_PID=$!
    [[ -z ${DEBIAN_ROOT_STOPPED:-} ]] || debian_root_pass "$DEBIAN_ROOT_STOPPED"
    while :; do
        rc=0
        wait "$DEBIAN_ROOT_PID" || rc=$?
        kill -0 "$DEBIAN_ROOT_PID" 2>/dev/null || break
    done
    DEBIAN_ROOT_PID=
    trap - INT TERM HUP
    eval "$saved"
    return "$rc"
}

# debian_root_pass SIGNAL: the trap of debian_root_wait and debian_root_image.
debian_root_pass() {
    DEBIAN_ROOT_STOPPED=${DEBIAN_ROOT_STOPPED:-$1}
    local pid=${DEBIAN_ROOT_PID:-} init='' n
    [[ -n $pid ]] || return 0
    if [[ $DEBIAN_ROOT_TO == init ]]; then
        # Process 1 of a namespace drops what it has no handler for: the
        # signal waits until the init has its own (debian-root-enter sets
        # them first).
        for ((n = 0; n < 100; n++)); do
            # One line without its newline: read fails, and has read it.
            read -r init _ 2>/dev/null <"/proc/$pid/task/$pid/children" || :
            [[ -z $init ]] || ! debian_root_catches "$init" "$1" || break
            kill -0 "$pid" 2>/dev/null || return 0
            init=
            sleep 0.1
        done
        # None: unshare's end ends its child (--kill-child).
        [[ -n $init ]] || { kill -s KILL "$pid" 2>/dev/null || true; return 0; }
        kill -s "$1" "$init" 2>/dev/null || true
    else
        # setsid made it the leader of its process group.
        kill -s "$1" -- "-$pid" 2>/dev/null || true
    fi
}

# debian_root_catches PID SIGNAL: whether process PID has a handler for
# SIGNAL.
debian_root_catches() {
    local mask
    mask=$(sed -n 's/^SigCgt:[[:space:]]*//p' "/proc/$1/status" 2>/dev/null)
    [[ -n $mask ]] && (((16#$mask >> ($(kill -l "$2") - 1)) & 1))
}

# debian_root_run DIR [--bind PATH]... [--pass NAME]... -- COMMAND...: runs
# COMMAND as root in the private root DIR (a user namespace's root for anyone
# but root), with /proc, /dev and /sys, the host's DNS set-up, each PATH bound
# at the same place, and a clean environment but for the variables NAME.
# SIGINT, SIGTERM and SIGHUP reach COMMAND; it returns when the namespace has
# ended, with COMMAND's status, or, stopped, runs the caller's trap for the
# signal, or returns 128 + the signal's number with its name in
# DEBIAN_ROOT_STOPPED.
debian_root_run() {
    local dir=$1 args=() ns why name rc=0
    shift
    DEBIAN_ROOT_STOPPED=
    why=$(debian_root_cannot)
    [[ -z "$why" ]] || { echo "$why" >&2; return 1; }
    while [[ $1 != -- ]]; do
        case $1 in
            --bind)
                # A relative one would be bound beside the copy, not in it.
                [[ $2 == /* ]] || { echo "debian_root_run: --bind $2: not an absolute path" >&2; return 2; }
                args+=(--bind "$2") ;;
            --pass) name=$2; [[ -z ${!name+set} ]] || args+=(--setenv "$name=${!name}") ;;
            *) echo "debian_root_run: unknown option $1" >&2; return 2 ;;
        esac
        shift 2
    done
    shift
    # unshare waits for its child, and ends it if it ends first, so that
    # the namespace has ended when it returns.
    ns=(unshare --mount --pid --fork --kill-child --propagation unchanged)
    [[ $(id -u) -eq 0 ]] || ns=(unshare --map-auto --map-root-user --mount --pid --fork --kill-child --propagation unchanged)
    debian_root_wait --init "${ns[@]}" "$DEBIAN_ROOT_LIB/debian-root-enter" --root "$dir" ${args[@]+"${args[@]}"} -- "$@" || rc=$?
    [[ -z $DEBIAN_ROOT_STOPPED ]] || { debian_root_raise; rc=$((128 + $(kill -l "$DEBIAN_ROOT_STOPPED"))); }
    return "$rc"
}

# debian_root_raise: after a stop, the caller's own trap for the signal, if
# it has one, runs as it would have without the functions here; a caller
# without one gets the status and DEBIAN_ROOT_STOPPED, and says so itself.
debian_root_raise() {
    [[ -z $(trap -p "$DEBIAN_ROOT_STOPPED") ]] || kill -s "$DEBIAN_ROOT_STOPPED" "$BASHPID"
}
