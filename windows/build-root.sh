# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The roots that build.sh runs in, on the host; build.sh sources it. Each run
# unpacks a private copy of its root's image, runs build.sh again inside it
# and removes it (scripts/lib/debian-root.sh).
#
# The build root: Debian 12 with exactly the toolchain .debs that
# sources.lock pins, installed as they are, and the rest at what the archive
# serves (windows/sources/README.md), so that any Linux host with mmdebstrap
# builds the same bytes. The lock root, in
# which scripts/update-lock moves the lock forward, has no toolchain and so
# needs no complete lock.
#
# Images live apart from the build cache, in
# ${SONAVI_BUILD_ROOTS:-${XDG_CACHE_HOME:-~/.cache}/sonavi-voreinstellungen-roots}/KIND-KEY.tar,
# KEY naming the packages asked for, the toolchain's SHA-256s and the
# archive: a lock moved forward makes a new image, and one made for another
# lock is never used.

source "$ROOT/scripts/lib/folders.sh"
source "$ROOT/scripts/lib/debian-root.sh"
# The release whose root builds, as the lock names it.
BUILD_ROOT_SUITE=$("$ROOT/windows/sources/sourcelock.py" build-root-suite)

# The names of a package list, comments and blank lines left out.
package_names() { grep -v '^#' "$1" | awk 'NF {print $1}' | sort -u; }

# build_root_image: the build root's image, made if need be, in
# DEBIAN_ROOT_IMAGE; dies with the line that says why it cannot be.
build_root_image() {
  local packages pinned
  # The toolchain's .debs for this processor, as the lock pins them; a
  # package that it pins goes in only as its pinned .deb.
  pinned=$("$ROOT/windows/sources/sourcelock.py" toolchain-debs 2>&1) || die "${pinned##*ERROR: }"
  mapfile -t packages < <(package_names "$ROOT/windows/packages-build.txt" |
    grep -vxF -f <(sed 's/^[0-9a-f]*  \([^_]*\)_.*/\1/' <<<"$pinned"))
  image_or_die --debs "$pinned" "$ROOT/windows/sources/toolchain.py" fetch --log "$LOG" -- \
    "$SONAVI_ROOTS_DIR" build "$BUILD_ROOT_SUITE" "$LOG.root" say "${packages[@]}"
}

# lock_root_image: the lock root's image, as build_root_image.
lock_root_image() {
  image_or_die "$SONAVI_ROOTS_DIR" update-lock "$BUILD_ROOT_SUITE" "$LOG.root" say \
    python3 python3-debian dpkg-dev xz-utils bzip2 ca-certificates
}

# image_or_die ARGS...: debian_root_image with ARGS, whose LOG is $LOG.root;
# what mmdebstrap said goes into the build's log, made or not.
image_or_die() {
  local made=0
  debian_root_image "$@" || made=1
  [ ! -f "$LOG.root" ] || { cat "$LOG.root" >>"$LOG" && rm -f "$LOG.root"; }
  [ "$made" -eq 0 ] || die "${DEBIAN_ROOT_WHY//"$LOG.root"/"$LOG"}"
}

# run_in_root IMAGE ARGS...: runs build.sh with ARGS in a private copy of the
# root in IMAGE, removed afterwards; returns build.sh's exit code, or, when a
# signal stopped it, 128 + its number after a line that says so.
run_in_root() {
  local image=$1 rc=0
  shift
  debian_root_copy || die "cannot make a folder in ${TMPDIR:-/var/tmp}"
  RUN_ROOT_DIR=$DEBIAN_ROOT_DIR
  trap 'debian_root_remove "$RUN_ROOT_DIR"' EXIT
  trap 'root_stopped INT' INT
  trap 'root_stopped TERM' TERM
  trap 'root_stopped HUP' HUP
  debian_root_unpack "$image" "$RUN_ROOT_DIR" || die "$DEBIAN_ROOT_WHY"
  # The tree, the cache and the locked files at hand are seen inside at the
  # same paths,
  local opts=(--bind "$ROOT" --bind "$CACHE") sources
  for sources in "${SONAVI_SOURCES:-}" "$ROOT/sources" "${SONAVI_ROOT_BIND:-}"; do
    [ -n "$sources" ] && [ -d "$sources" ] || continue
    sources=$(realpath "$sources")
    [[ $sources == "$ROOT"/* ]] || opts+=(--bind "$sources")
  done
  [ -z "${SONAVI_SOURCES:-}" ] || SONAVI_SOURCES=$(realpath "$SONAVI_SOURCES")
  # A worktree's git folder lies outside it; the build reads the tree it
  # compiles through git (scripts/lib/version --tree), which writes objects.
  local git_dir
  git_dir=$(git -C "$ROOT" rev-parse --path-format=absolute --git-common-dir 2>/dev/null) || git_dir=
  [[ -z $git_dir || $git_dir == "$ROOT"/* ]] || opts+=(--bind "$git_dir")
  local name
  # and these variables passed on.
  for name in SONAVI_IN_BUILD_ROOT SONAVI_WIN_CACHE SONAVI_WIN_JOBS SONAVI_BUILD_LOG SONAVI_SOURCES \
    SONAVI_DEBIAN_MIRROR; do
    opts+=(--pass "$name")
  done
  SONAVI_IN_BUILD_ROOT=$image SONAVI_WIN_CACHE=$CACHE SONAVI_WIN_JOBS=$JOBS SONAVI_BUILD_LOG=$LOG \
    debian_root_run "$RUN_ROOT_DIR" "${opts[@]}" -- "$ROOT/windows/build.sh" "$@" || rc=$?
  debian_root_remove "$RUN_ROOT_DIR" || { trap - EXIT; exit 1; }
  trap - EXIT INT TERM HUP
  return "$rc"
}

# root_stopped SIGNAL: the end of a run_in_root that SIGNAL stopped; the EXIT
# trap removes the copy.
root_stopped() {
  say "stopped by SIG$1${RUN[0]:+ (${RUN[0]##*/} in the build root)}; the build root's copy is removed"
  exit $((128 + $(kill -l "$1")))
}

# What the root holds, every package with its version, as Debian's .buildinfo
# lists a build's environment.
write_buildinfo() {  # FILE
  {
    echo "Build-Root: Debian 12 ($BUILD_ROOT_SUITE), made by mmdebstrap"
    echo "Build-Architecture: $(dpkg --print-architecture)"
    echo "Installed-Build-Depends:"
    dpkg-query -W -f='${db:Status-Status} ${Package} (= ${Version})\n' |
      awk '$1 == "installed" { $1 = ""; print }' | LC_ALL=C sort | sed '$!s/$/,/'
  } >"$1"
}
