#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Cross-builds build-windows/Sonavi-Voreinstellungen.exe, as root or as any
# user (in a user namespace); scripts/build-windows runs it. On any Linux host with mmdebstrap it runs
# itself again in a private copy of a Debian 12 root with the locked
# toolchain, whose image is made once and kept (build-root.sh); everything
# below happens in that copy.
#
# The executable links a static Qt and the libraries behind its image formats.
# They are built in this order, each from the recipe named beside it (options,
# patches and why), into one prefix in a cache outside the repository, from
# exactly the sources that windows/sources.lock names, with the toolchain at
# the versions it names:
#
#   zlib               Debian's package libz-mingw-w64-dev, already built
#   libwebp            windows/deps/libwebp.sh           Debian source
#   libtiff            windows/deps/tiff.sh              Debian source; zlib
#   libpng             windows/deps/libpng.sh            Debian source; zlib
#   libjpeg-turbo      windows/deps/libjpeg.sh           Debian source
#   PCRE2              windows/deps/pcre2.sh             Debian source
#   double-conversion  windows/deps/doubleconversion.sh  Debian source
#   qtbase             windows/deps/qtbase.sh            Debian source; zlib and
#                                                        the four above
#   qtimageformats     windows/deps/qtimageformats.sh    Qt's tarball; qtbase,
#                                                        libwebp, libtiff
#
# The first run builds them all (about half an hour on two cores); later runs
# reuse the prefix and take a few minutes. A lock moved forward
# (scripts/update-lock), a changed recipe or patch, or a new compiler builds
# anew.
#
# Usage: scripts/build-windows [--fetch-only]
#   --fetch-only  fetch and check every locked source and the toolchain's
#                 versions; build nothing
#        windows/build.sh --run COMMAND [ARG...]
#                 runs COMMAND (of this tree) in the build root instead, so
#                 that every byte of a release comes from it: scripts/release
#                 does so; SONAVI_ROOT_BIND names one more folder the command
#                 needs to see
#        windows/build.sh --run-unpinned COMMAND [ARG...]
#                 the same in the lock root, which has no toolchain and so
#                 needs no complete lock: scripts/update-lock
#
# Environment:
#   SONAVI_WIN_CACHE  cache folder (default: ~/.cache/sonavi-voreinstellungen)
#   SONAVI_WIN_JOBS   parallel jobs (default: number of cores)
#   SONAVI_SOURCES    a folder of locked files, looked in after sources/ and
#                     before the cache
#   SONAVI_BUILD_ROOTS  folder of the build roots (default:
#                     ~/.cache/sonavi-voreinstellungen-roots)
set -euo pipefail

ARGS=("$@")
RUN=()
FETCH_ONLY=0
case "${1:-}" in
  "") ;;
  --fetch-only) FETCH_ONLY=1 ;;
  --run | --run-unpinned) [ $# -ge 2 ] || { echo "usage: windows/build.sh $1 COMMAND [ARG...]" >&2; exit 2; }
    RUN=("${@:2}") ;;
  *) echo "usage: scripts/build-windows [--fetch-only]" >&2; exit 2 ;;
esac

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$ROOT/scripts/lib/folders.sh"
CACHE=$SONAVI_CACHE_DIR
JOBS=${SONAVI_WIN_JOBS:-$(nproc)}
TRIPLE=x86_64-w64-mingw32
TOOL_DIR=$CACHE/toolbin
LOG_DIR=$CACHE/logs
BUILD_DIR=$ROOT/build-windows
EXE_NAME=Sonavi-Voreinstellungen.exe
TOOLCHAIN_FILE=$ROOT/windows/cmake/mingw-w64-x86_64.cmake

CHAIN=(libwebp tiff libpng libjpeg pcre2 doubleconversion qtbase qtimageformats)

# Stack protection and checked memory, string and stdio calls, as Debian
# builds these same sources for itself (dpkg-buildflags): every part of the
# executable is compiled with them, the libraries of the chain, Qt, its
# image-format plugins and the program. The checks call into GCC's libssp,
# which the compiler links statically with -static.
HARDENING_FLAGS=(-fstack-protector-strong -D_FORTIFY_SOURCE=2)
# What a link of code compiled with them needs: GCC then adds libssp.
HARDENING_LDFLAGS=(-fstack-protector-strong)

# Every library of the chain: small, one section per function and datum for
# --gc-sections.
DEP_CFLAGS="-Os -ffunction-sections -fdata-sections ${HARDENING_FLAGS[*]}"

START=$(date +%s)
mkdir -p "$CACHE" "$LOG_DIR"
if [ -n "${SONAVI_BUILD_LOG:-}" ]; then
  LOG=$SONAVI_BUILD_LOG
else
  # One of its own for each run, also for two started in the same second.
  LOG=$(mktemp --suffix=.log "$LOG_DIR/build-windows-$(date +%Y%m%d-%H%M%S)-XXXX")
  ln -sfn "$LOG" "$LOG_DIR/latest.log"
fi

# Progress goes to stdout, or to stderr while it only prepares another
# command's run (--run), whose output is that command's alone.
say() { printf '[build-windows %s] %s\n' "$(date +%H:%M:%S)" "$*" | tee -a "$LOG" >&$((${#RUN[@]} ? 2 : 1)); }
die() { say "ERROR: $*"; say "full log: $LOG"; exit 1; }
fmt_secs() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }

# Runs a long command with its output in the log, printing a heartbeat so a
# half-hour build does not look hung.
run_logged() {
  local what=$1; shift
  local t0=$SECONDS
  say "$what ..."
  "$@" >>"$LOG" 2>&1 &
  local pid=$!
  while kill -0 "$pid" 2>/dev/null; do
    local i
    for i in $(seq 60); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 1
    done
    if kill -0 "$pid" 2>/dev/null; then
      local objs
      objs=$(find "${STAGE:-$CACHE/build}" "$BUILD_DIR" -name '*.o' -o -name '*.obj' 2>/dev/null | wc -l || true)
      say "  ... $what: $(fmt_secs $((SECONDS - t0))) so far, $objs object files"
    fi
  done
  if ! wait "$pid"; then
    tail -n 40 "$LOG" | sed 's/^/    | /'
    die "$what failed"
  fi
  say "$what done in $(fmt_secs $((SECONDS - t0)))"
}

# --- 1. the build root ------------------------------------------------------
source "$ROOT/windows/build-root.sh"
if [ -z "${SONAVI_IN_BUILD_ROOT:-}" ]; then
  # What the host needs: installed as root on Debian, else named in one line.
  source "$ROOT/scripts/lib/common.sh"
  ensure_packages "$ROOT/windows/packages-host.txt" || exit 1
  if [ ${#RUN[@]} -eq 0 ]; then
    say "log: $LOG"
    say "cache: $CACHE"
  fi
  if [ "${ARGS[0]:-}" = --run-unpinned ]; then
    lock_root_image
  else
    build_root_image
    [ ${#RUN[@]} -gt 0 ] || say "build root: a private copy of $DEBIAN_ROOT_IMAGE"
  fi
  run_in_root "$DEBIAN_ROOT_IMAGE" "${ARGS[@]}"
  exit
fi
if [ ${#RUN[@]} -gt 0 ]; then
  cd "$ROOT" && exec "${RUN[@]}"
fi

# Debian's alternatives may point the unsuffixed names at the win32 thread
# model; Qt's mkspec calls the unsuffixed names, so shadow them on PATH.
mkdir -p "$TOOL_DIR"
for t in gcc g++ cpp; do
  [ -x "/usr/bin/$TRIPLE-$t-posix" ] || die "/usr/bin/$TRIPLE-$t-posix missing"
  # Made once: a build that stops on its sources leaves the cache as it was.
  [ "$(readlink "$TOOL_DIR/$TRIPLE-$t")" = "/usr/bin/$TRIPLE-$t-posix" ] ||
    ln -sfn "/usr/bin/$TRIPLE-$t-posix" "$TOOL_DIR/$TRIPLE-$t"
done
export PATH=$TOOL_DIR:$PATH

# --- 2. the toolchain and the sources, as windows/sources.lock names them ----
# Nothing else is built: a toolchain package at another version, or a locked
# file that cannot be had or has another SHA-256, stops the build here, before
# anything is built, with one line that says what to do. Files at hand
# (sources/, SONAVI_SOURCES, the cache) need neither apt nor the network; a
# missing one is fetched with apt into the cache (windows/sources/sourcelock.py).
LOCK_TOOL=$ROOT/windows/sources/sourcelock.py
"$LOCK_TOOL" toolchain --log "$LOG" || exit 1

for recipe in "${CHAIN[@]}"; do
  source "$ROOT/windows/deps/$recipe.sh"
done

# A Debian source package whose files lie in more than one of those places is
# linked together here for dpkg-source.
LINKS=$(mktemp -d /tmp/sonavi-sources.XXXXXX)
trap 'rm -rf "$LINKS"' EXIT
located=$("$LOCK_TOOL" get --cache "$CACHE" --links "$LINKS" --log "$LOG") || exit 1

# What each part of the chain is built from: "debian <dsc>" or "tarball <file>",
# and the version or checksum that goes into the cache key.
declare -A origin=() ident=() locked_path=() locked_ident=()
while IFS=$'\t' read -r kind name path id; do
  locked_path["$kind $name"]=$path
  locked_ident["$kind $name"]=$id
done <<<"$located"
for recipe in "${CHAIN[@]}"; do
  src="${recipe}_source[@]"
  src=("${!src}")
  [ -n "${locked_path[${src[*]}]:-}" ] ||
    die "windows/sources.lock has no entry for $recipe's source (${src[*]}); add one with a Why and run scripts/update-lock"
  origin[$recipe]="${src[0]} ${locked_path[${src[*]}]}"
  ident[$recipe]=${locked_ident[${src[*]}]}
  say "source of $recipe: ${ident[$recipe]}"
done

# One prefix per set of inputs: the sources, the recipes' options, build
# steps and patches, the compiler and zlib. A change of any builds anew and
# never reuses a prefix made from something else.
key_inputs() {
  "$TRIPLE-gcc" --version | head -n 1
  dpkg-query -W binutils-mingw-w64-x86-64 mingw-w64-x86-64-dev libz-mingw-w64-dev
  echo "$DEP_CFLAGS"
  declare -p HARDENING_FLAGS HARDENING_LDFLAGS
  declare -f dep_cmake_configure dep_cmake prefix_map_flags
  cat "$ROOT/windows/cmake/prefix-map.cmake"
  local r p
  for r in "${CHAIN[@]}"; do
    echo "$r ${ident[$r]}"
    declare -p "${r}_options"
    declare -f "${r}_build"
    p="${r}_patches[@]"
    for p in ${!p+"${!p}"}; do cat "$p"; done
  done
}

# Maps the source and build folders in __FILE__ and debug paths to short
# names, so no path of this cache ends up in the executable. For qmake, whose
# flags are words of one string: the chain's folders have no space (below).
prefix_map_flags() {  # SRC BUILD
  printf '%s' "-ffile-prefix-map=$1=$(basename "$1") -ffile-prefix-map=$2=$(basename "$2")-build"
}

# Configures a CMake-built library of the chain (C or C++) for the prefix.
dep_cmake_configure() {  # SRC BUILD OPTIONS...
  local src=$1 build=$2
  shift 2
  cmake -S "$src" -B "$build" \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" \
    -DCMAKE_PROJECT_INCLUDE="$ROOT/windows/cmake/prefix-map.cmake" \
    -DSONAVI_SOURCE_NAME="$(basename "$src")" -DSONAVI_BUILD_NAME="$(basename "$build")-build" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$DEP_CFLAGS -DNDEBUG" \
    -DCMAKE_CXX_FLAGS_RELEASE="$DEP_CFLAGS -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DBUILD_SHARED_LIBS=OFF "$@"
}

# A CMake-built library of the chain, into the prefix.
dep_cmake() {  # SRC BUILD OPTIONS...
  dep_cmake_configure "$@" && cmake --build "$2" -j"$JOBS" && cmake --install "$2"
}

in_dir() { (cd "$1" && shift && "$@"); }  # DIR COMMAND...

# Unpacks the recipe's source afresh into DEST and applies its patches.
unpack() {  # RECIPE DEST
  local how file tmp p
  read -r how file <<<"${origin[$1]}"
  rm -rf "$2" && mkdir -p "$(dirname "$2")"
  if [ "$how" = debian ]; then
    dpkg-source -x "$file" "$2" >>"$LOG" 2>&1 || die "dpkg-source could not unpack $(basename "$file")"
  else
    tmp=$2.unpack
    rm -rf "$tmp" && mkdir -p "$tmp"
    tar -xf "$file" -C "$tmp" || die "could not unpack $file"
    [ "$(ls "$tmp" | wc -l)" -eq 1 ] || die "$file does not hold one top folder"
    mv "$tmp"/* "$2" && rmdir "$tmp"
  fi
  p="${1}_patches[@]"
  for p in ${!p+"${!p}"}; do
    patch -d "$2" -p1 --forward <"$p" >>"$LOG" 2>&1 || die "$(basename "$p") does not apply to $1 ${ident[$1]}"
    say "applied $(basename "$p") to $1"
  done
}

KEY=$(key_inputs | sha256sum | cut -c1-12)
PREFIX=$CACHE/qt5-static-$TRIPLE-$KEY
SOURCES=$PREFIX-src   # the unpacked sources, kept for their license files
STAMP=$PREFIX/.sonavi-qt-stamp
if [ "$FETCH_ONLY" -eq 1 ]; then
  built="not built yet"
  [ -f "$STAMP" ] && grep -qx "key=$KEY" "$STAMP" && built="built"
  say "every locked source is at hand and checked; the chain for them, $PREFIX, is $built"
  exit 0
fi
deps_built_now=0

prefix_ready() {
  [ -f "$STAMP" ] && grep -qx "key=$KEY" "$STAMP" && [ -f "$PREFIX/lib/cmake/Qt5Widgets/Qt5WidgetsConfig.cmake" ]
}
# Another build with the same cache may be making this prefix: it is waited
# for, then reused. A prefix is read under a shared lock and made under an
# exclusive one.
exec {prefix_lock}>>"$PREFIX.lock"
lock_prefix() {  # MODE
  flock "$1" --nonblock "$prefix_lock" && return
  say "waiting for another build that is making $PREFIX ..."
  flock "$1" "$prefix_lock"
}
lock_prefix --shared
prefix_ready || lock_prefix --exclusive
if prefix_ready; then
  deps_secs=$(sed -n 's/^build_seconds=//p' "$STAMP")
  say "reusing the static Qt and its libraries in $PREFIX (built in $(fmt_secs "${deps_secs:-0}") when it was made)"
else
  deps_t0=$SECONDS
  say "no prefix for these sources and recipes yet (key $KEY): building the chain"
  rm -rf "$PREFIX" "$SOURCES"
  # Qt's configure and its qmake cannot work in a folder whose path has a
  # space, and the cache's may have one: the chain is built and installed in
  # a folder of its own and moved into the cache when it is complete. The
  # installed Qt is used through its CMake files only, which find everything
  # relative to themselves.
  cache_prefix=$PREFIX cache_sources=$SOURCES
  STAGE=$(mktemp -d /tmp/sonavi-chain.XXXXXX)
  trap 'rm -rf "$STAGE" "$LINKS"' EXIT
  PREFIX=$STAGE/$(basename "$cache_prefix") SOURCES=$STAGE/$(basename "$cache_sources")
  for recipe in "${CHAIN[@]}"; do
    unpack "$recipe" "$SOURCES/$recipe"
    mkdir -p "$STAGE/build/$recipe"
    run_logged "build $recipe (${ident[$recipe]})" \
      in_dir "$STAGE/build/$recipe" "${recipe}_build" "$SOURCES/$recipe" "$STAGE/build/$recipe"
  done
  mv "$PREFIX" "$cache_prefix" && mv "$SOURCES" "$cache_sources" ||
    die "could not move the built chain from $STAGE into $CACHE"
  PREFIX=$cache_prefix SOURCES=$cache_sources
  rm -rf "$STAGE"
  deps_secs=$((SECONDS - deps_t0))
  deps_built_now=1
  {
    echo "key=$KEY"
    for recipe in "${CHAIN[@]}"; do echo "source.$recipe=${ident[$recipe]}"; done
    echo "build_seconds=$deps_secs"
    echo "built=$(date -u +%Y-%m-%dT%H:%M:%SZ)"
  } >"$STAMP"
  say "static Qt and its libraries ready in $(fmt_secs "$deps_secs")"
fi
flock --shared "$prefix_lock"

# --- 3. the program ----------------------------------------------------------
[ -f "$ROOT/CMakeLists.txt" ] || die "no CMakeLists.txt in $ROOT yet"
app_t0=$SECONDS
rm -rf "$BUILD_DIR"
mkdir -p "$BUILD_DIR/maps"
# What it is built from, which scripts/release holds against HEAD: the tree
# before the compile and after it (an edit meanwhile makes them differ), and
# the executable's SHA-256. A tree that cannot be known here (a tarball
# without VERSION, a clone whose objects lie in a folder the root does not
# see, such as another clone's that --shared borrows) is recorded as
# unknown: the build is still of use, but no release of it.
source_tree() {
  local tree
  if tree=$("$ROOT/scripts/lib/version" --tree 2>"$BUILD_DIR/source-tree.err"); then
    echo "$tree"
  else
    echo "unknown ($(head -n 1 "$BUILD_DIR/source-tree.err"))"
  fi
}
tree_before=$(source_tree)
[[ $tree_before != unknown* ]] ||
  say "warning: $(head -n 1 "$BUILD_DIR/source-tree.err") (recorded as unknown: scripts/release will refuse this build)"
# Delay-import libraries for the DLLs that are not KnownDLLs; the toolchain
# file finds them ahead of mingw-w64's import libraries.
"$ROOT/windows/make-delaylibs" "$BUILD_DIR/delayload" >>"$LOG" 2>&1 || die "make-delaylibs failed"
# Hardened like the chain; dead sections dropped, stripped; no time stamp and
# no path of this clone in the file, so two builds of one commit are the same
# bytes. The link maps show what each library contributed.
run_logged "cmake configure (mingw-w64 toolchain)" \
  cmake -S "$ROOT" -B "$BUILD_DIR" \
    -DCMAKE_TOOLCHAIN_FILE="$TOOLCHAIN_FILE" \
    -DCMAKE_PROJECT_INCLUDE="$ROOT/windows/cmake/prefix-map.cmake" \
    -DSONAVI_SOURCE_NAME=. -DSONAVI_BUILD_NAME=build \
    -DCMAKE_PREFIX_PATH="$PREFIX" \
    -DSONAVI_DELAYLOAD_ROOT="$BUILD_DIR/delayload" \
    -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_C_FLAGS="${HARDENING_FLAGS[*]}" -DCMAKE_CXX_FLAGS="${HARDENING_FLAGS[*]}" \
    -DCMAKE_EXE_LINKER_FLAGS="-static -s -Wl,--gc-sections -Wl,--no-insert-timestamp" \
    -DSONAVI_LINK_MAP_DIR="$BUILD_DIR/maps" \
    -DBUILD_TESTING=OFF
run_logged "build $EXE_NAME and the image-format check" cmake --build "$BUILD_DIR" -j"$JOBS"

exe=$BUILD_DIR/$EXE_NAME
if [ ! -f "$exe" ]; then
  found=$(find "$BUILD_DIR" -name "$EXE_NAME" -type f | head -n 1)
  [ -n "$found" ] || die "the build produced no $EXE_NAME"
  cp "$found" "$exe"
fi
tree_after=$(source_tree)
if [[ $tree_after == unknown* && $tree_before != unknown* ]]; then
  say "warning: after the compile, $(head -n 1 "$BUILD_DIR/source-tree.err") (recorded as unknown: scripts/release will refuse this build)"
elif [[ $tree_after != "$tree_before" && $tree_before != unknown* ]]; then
  say "warning: the tree changed during the compile ($tree_before, then $tree_after): scripts/release will refuse this build"
fi
printf 'Tree-Before-Build: %s\nTree-After-Build: %s\nSHA-256: %s\n' \
  "$tree_before" "$tree_after" "$(sha256sum <"$exe" | cut -d' ' -f1)" >"$BUILD_DIR/source-tree.txt"
rm -f "$BUILD_DIR/source-tree.err"

# The notices for what the executable links, from the sources built, and the
# same component list as JSON for the bill of materials (scripts/release),
# both checked against the link map: a linked component missing from either
# fails the build.
notices=$BUILD_DIR/THIRD-PARTY-NOTICES.txt
component_list=$BUILD_DIR/third-party-components.json
notices_args=(--qt-prefix "$PREFIX"
  --qtbase-src "$SOURCES/qtbase" --qtimageformats-src "$SOURCES/qtimageformats"
  --link-map "$BUILD_DIR/maps/$EXE_NAME.map" --lock "$ROOT/windows/sources.lock"
  --output "$notices" --components "$component_list")
read -r how file <<<"${origin[qtimageformats]}"
[ "$how" != tarball ] || notices_args+=(--qtimageformats-tarball "$file")
# Every other library of the chain as the Debian source it was built from,
# and our patches, each with the source folder it was applied to.
for recipe in "${CHAIN[@]}"; do
  read -r how _ <<<"${origin[$recipe]}"
  [[ $how != debian || $recipe == qt* ]] || notices_args+=(--debian-src "$SOURCES/$recipe")
  p="${recipe}_patches[@]"
  for p in ${!p+"${!p}"}; do notices_args+=(--patch "$recipe=$p"); done
done
"$ROOT/windows/components/third-party-notices" "${notices_args[@]}" >>"$LOG" 2>&1 ||
  die "could not write $notices and $component_list"
"$ROOT/windows/components/check-notices" "$BUILD_DIR/maps/$EXE_NAME.map" "$notices" "$component_list" 2>&1 |
  tee -a "$LOG" | sed 's/^/  /'
[ "${PIPESTATUS[0]}" -eq 0 ] || die "THIRD-PARTY-NOTICES.txt or $(basename "$component_list") does not cover what $EXE_NAME links"
# Nothing of a library that Qt bundles in its source, where configure can take
# Debian's instead: the link map names every object linked.
"$ROOT/windows/check-bundled-copies" "$BUILD_DIR/maps/$EXE_NAME.map" "$SOURCES/qtbase" "$SOURCES/qtimageformats" 2>&1 |
  tee -a "$LOG" | sed 's/^/  /'
[ "${PIPESTATUS[0]}" -eq 0 ] || die "$EXE_NAME links code that Qt bundles (above)"
app_secs=$((SECONDS - app_t0))

total=$(( $(date +%s) - START ))
size=$(stat -c %s "$exe")
say "program built in $(fmt_secs "$app_secs")"
for recipe in "${CHAIN[@]}"; do say "  $recipe: ${ident[$recipe]}"; done
if [ "$deps_built_now" -eq 1 ]; then
  say "uncached build (Qt and its libraries built this run): $(fmt_secs "$total") in total"
else
  say "cached build (Qt reused): $(fmt_secs "$total") in total; the uncached build of Qt and its libraries took $(fmt_secs "${deps_secs:-0}")"
fi
write_buildinfo "$BUILD_DIR/build-root.buildinfo"
say "built in a copy of $SONAVI_IN_BUILD_ROOT; its packages: $BUILD_DIR/build-root.buildinfo"
say "$exe: $size bytes ($((size / 1024 / 1024)) MiB), SHA-256 $(sha256sum <"$exe" | cut -d' ' -f1)"
