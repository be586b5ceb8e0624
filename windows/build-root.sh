# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The build root: Debian 12 with exactly the toolchain that sources.lock names,
# each .deb with the SHA-256 it names, and the rest of packages-build.txt,
# made once with mmdebstrap and reused, so
# that any Linux host with mmdebstrap builds the same bytes. build.sh sources
# it on the host and runs itself again inside the root.
#
# Roots live apart from the build cache, in
# ${SONAVI_BUILD_ROOTS:-~/.cache/sonavi-voreinstellungen-roots}/bookworm-KEY,
# KEY naming the packages asked for, their SHA-256s and the archive: a lock
# moved forward makes a new root, and a root made for another lock is never
# used; the new root replaces the old ones (scripts/lib/debian-root.sh).

source "$ROOT/scripts/lib/folders.sh"
source "$ROOT/scripts/lib/debian-root.sh"
# The release whose root builds, as the lock names it.
BUILD_ROOT_SUITE=$("$ROOT/windows/sources/sourcelock.py" build-root-suite)

# The toolchain at the lock's versions, then the build's other packages.
build_root_packages() {
  local pinned
  pinned=$(awk '/^Package:/ {p = $2} /^Version:/ && p {print p "=" $2; p = ""}' "$ROOT/windows/sources.lock")
  printf '%s\n' "$pinned"
  grep -v '^#' "$ROOT/windows/packages-build.txt" | awk 'NF {print $1}' |
    grep -vxF -f <(cut -d= -f1 <<<"$pinned") | sort -u
}

# run_in_build_root ARGS...: makes the root if it is missing and runs build.sh
# with ARGS in it; returns build.sh's exit code.
run_in_build_root() {
  local packages debs
  mapfile -t packages < <(build_root_packages)
  # The toolchain's .debs for this processor, pinned by SHA-256 and checked
  # before the root's packages are unpacked.
  debs=$("$ROOT/windows/sources/sourcelock.py" toolchain-debs 2>&1) || die "${debs##*ERROR: }"
  local made=0
  debian_root_get --toolchain "$debs" --mark .sonavi-build-root "$SONAVI_ROOTS_DIR" \
    "$BUILD_ROOT_SUITE" "$BUILD_ROOT_SUITE" "$LOG.root" say "${packages[@]}" || made=$?
  [ ! -f "$LOG.root" ] || { cat "$LOG.root" >>"$LOG" && rm -f "$LOG.root"; }
  [ "$made" -eq 0 ] || die "$DEBIAN_ROOT_WHY"
  say "build root: $DEBIAN_ROOT_DIR"
  # The tree, the cache and the locked files at hand are seen inside at the
  # same paths,
  local opts=(--bind "$ROOT" --bind "$CACHE") sources
  for sources in "${SONAVI_SOURCES:-}" "$ROOT/sources" "${SONAVI_ROOT_BIND:-}"; do
    [ -n "$sources" ] && [ -d "$sources" ] || continue
    sources=$(realpath "$sources")
    [[ $sources == "$ROOT"/* ]] || opts+=(--bind "$sources")
  done
  [ -z "${SONAVI_SOURCES:-}" ] || SONAVI_SOURCES=$(realpath "$SONAVI_SOURCES")
  local name
  # and these variables passed on.
  for name in SONAVI_IN_BUILD_ROOT SONAVI_WIN_CACHE SONAVI_WIN_JOBS SONAVI_BUILD_LOG SONAVI_SOURCES \
    SONAVI_DEBIAN_MIRROR; do
    opts+=(--pass "$name")
  done
  SONAVI_IN_BUILD_ROOT=$DEBIAN_ROOT_DIR SONAVI_WIN_CACHE=$CACHE SONAVI_WIN_JOBS=$JOBS SONAVI_BUILD_LOG=$LOG \
    debian_root_run "$DEBIAN_ROOT_DIR" "${opts[@]}" -- "$ROOT/windows/build.sh" "$@"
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
