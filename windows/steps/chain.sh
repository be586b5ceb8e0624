# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Step 2 of windows/build.sh: the static Qt and the libraries behind it, each
# dependency of windows/deps/ in DEPS_ORDER (windows/steps/deps.sh) built from
# its locked source as its file says.
#
# Each dependency is a stage of its own in the cache: a prefix holding what it
# and every dependency before it installed, and its unpacked source, kept for
# the notices. A stage's key covers everything that shapes what it installs:
# the key of the stage before it (the first one's: the SHA-256 of each pinned
# toolchain .deb, the flags of windows/steps/flags.sh, the CMake files and the
# code every stage is built with), its locked source, the build fields of its
# file, its patches and the code of its builder. Code goes in as bash prints
# the functions (declare -f), without their comments. So a changed option,
# source or builder rebuilds that dependency and the ones after it, and
# reuses the ones before; a reworded comment or a notice's fact rebuilds
# nothing. inputs.txt in a stage is the text its key was made from: diff two
# to see what made a build anew.
#
# Sets PREFIX (the last stage's prefix, which the program is linked against)
# and dep_source[NAME] (each dependency's unpacked source).

CHAIN_DIR=$CACHE/chain-$TRIPLE

# What every CMake-built dependency is configured with, besides the paths of
# its build.
CMAKE_FLAGS=(
  -DCMAKE_BUILD_TYPE=Release
  "-DCMAKE_C_FLAGS_RELEASE=$DEP_CFLAGS -DNDEBUG"
  "-DCMAKE_CXX_FLAGS_RELEASE=$DEP_CFLAGS -DNDEBUG"
  -DBUILD_SHARED_LIBS=OFF
)

# The functions of each builder, the one it calls first.
declare -A BUILDER_CODE=(
  [cmake]="build_cmake cmake_configure"
  [qtbase]="build_qtbase unlisted_plugin_switches prefix_map_flags"
  [qt-module]="build_qt_module"
)
# The functions every stage is built with, whatever its builder.
STAGE_CODE=(build_stage unpack in_dir)

# What every stage depends on: the toolchain, as the SHA-256 of each .deb
# the build root's lock pins for this processor (the root is made of exactly
# these), and the flags, CMake files and code every part is built with.
toolchain_inputs() {
  echo "toolchain:"
  "$ROOT/windows/sources/sourcelock.py" toolchain-debs --lock "$ROOT/windows/sources.lock" || return
  declare -p TRIPLE HARDENING_FLAGS HARDENING_LDFLAGS DEP_CFLAGS CMAKE_FLAGS
  cat "$ROOT/windows/cmake/prefix-map.cmake" "$ROOT/windows/cmake/mingw-w64-x86_64.cmake"
  declare -f "${STAGE_CODE[@]}"
}

# What one dependency's stage is built from, after dep_load.
stage_inputs() {  # NAME PREVIOUS-KEY
  echo "after: $2"
  echo "dependency: $1"
  echo "source: ${dep_kind[$1]} ${dep_ident[$1]}"
  declare -p "${DEP_BUILD_FIELDS[@]}"
  # shellcheck disable=SC2086 # one function per word
  declare -f ${BUILDER_CODE[$builder]}
  # qtbase's configure switches for the plugins left out, from plugin_facts
  # (written only when one is left out: a full list keys as it did).
  if [ "$builder" = qtbase ]; then
    local switches
    switches=$(unlisted_plugin_switches 2>/dev/null | tr '\n' ' ') || true
    [ -z "$switches" ] || echo "left out with: $switches"
  fi
  local p
  for p in "${patches[@]}"; do
    echo "patch $p:"
    cat "$ROOT/windows/patches/$p"
  done
}

key_of() { sha256sum | cut -c1-12; }

# Maps the source and build folders in __FILE__ and debug paths to short
# names, so no path of this cache ends up in the executable. For qmake, whose
# flags are words of one string: the chain's folders have no space (below).
prefix_map_flags() {  # SRC BUILD
  printf '%s' "-ffile-prefix-map=$1=$(basename "$1") -ffile-prefix-map=$2=$(basename "$2")-build"
}

# Configures a CMake-built dependency for the prefix.
cmake_configure() {  # SRC BUILD
  cmake -S "$1" -B "$2" \
    -DCMAKE_TOOLCHAIN_FILE="$ROOT/windows/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_PROJECT_INCLUDE="$ROOT/windows/cmake/prefix-map.cmake" \
    -DSONAVI_SOURCE_NAME="$(basename "$1")" -DSONAVI_BUILD_NAME="$(basename "$2")-build" \
    -DCMAKE_INSTALL_PREFIX="$PREFIX" -DCMAKE_PREFIX_PATH="$PREFIX" \
    "${CMAKE_FLAGS[@]}" "${options[@]}"
}

# A CMake-built dependency: all of it installed, or only its targets built
# and the files that install names put into the prefix.
build_cmake() {  # SRC BUILD
  cmake_configure "$1" "$2" || return
  if [ ${#targets[@]} -eq 0 ]; then
    cmake --build "$2" -j"$JOBS" && cmake --install "$2"
    return
  fi
  cmake --build "$2" -j"$JOBS" --target "${targets[@]}" || return
  local item folder file
  for item in "${install[@]}"; do
    folder=${item%%:*} file=${item#*:}
    case $file in
      build/*) file=$2/${file#build/} ;;
      source/*) file=$1/${file#source/} ;;
      *) echo "install: $item is neither build/FILE nor source/FILE" >&2; return 1 ;;
    esac
    install -D -m 644 -t "$PREFIX/$folder" "$file" || return
  done
}

# The configure switches that leave out the plugins its file does not list.
unlisted_plugin_switches() {
  local row name switch
  for row in "${plugin_facts[@]}"; do
    read -r name _ _ _ _ switch <<<"$row"
    [[ " $plugins " == *" $name "* ]] && continue
    [ -n "$switch" ] || { echo "the $name plugin cannot be left out of qtbase" >&2; return 1; }
    echo "$switch"
  done
}

# qtbase, with Qt's configure. Installed into the prefix, but the prefix
# compiled into it is Qt's default, so the executable does not carry this
# cache's path.
build_qtbase() {  # SRC BUILD
  local version switches
  version=$(sed -n 's/^MODULE_VERSION = //p' "$1/.qmake.conf")
  [ -n "$version" ] || { echo "no MODULE_VERSION in $1/.qmake.conf" >&2; return 1; }
  switches=$(unlisted_plugin_switches) || return
  # shellcheck disable=SC2086 # one switch per word
  "$1/configure" -prefix "/usr/local/Qt-$version" -extprefix "$PREFIX" "${options[@]}" $switches \
    -I "$PREFIX/include" -L "$PREFIX/lib" \
    "QMAKE_CFLAGS+=$(prefix_map_flags "$1" "$2")" \
    "QMAKE_CXXFLAGS+=$(prefix_map_flags "$1" "$2")" &&
    make -j"$JOBS" && make install
}

# A Qt module of image-format plugins, with the qmake of the qtbase in the
# prefix: its configuration (@PREFIX@ in an option is the prefix), then each
# plugin its file lists and no other.
build_qt_module() {  # SRC BUILD
  "$PREFIX/bin/qmake" "$1" -- "${options[@]//@PREFIX@/$PREFIX}" &&
    make sub-src-qmake_all || return
  local plugin
  for plugin in $plugins; do
    [ -d "$1/src/plugins/imageformats/$plugin" ] ||
      { echo "$1 has no plugin $plugin (src/plugins/imageformats/$plugin)" >&2; return 1; }
    make -C src/plugins/imageformats -j"$JOBS" "sub-$plugin-install_subtargets" || return
  done
}

# Unpacks NAME's source afresh into DEST and applies its patches.
unpack() {  # NAME DEST
  local file=${dep_file[$1]} tmp p
  rm -rf "$2" && mkdir -p "$(dirname "$2")"
  if [ "${dep_kind[$1]}" = debian ]; then
    dpkg-source -x "$file" "$2" >>"$LOG" 2>&1 || die "dpkg-source could not unpack $(basename "$file")"
  else
    tmp=$2.unpack
    rm -rf "$tmp" && mkdir -p "$tmp"
    tar -xf "$file" -C "$tmp" || die "could not unpack $file"
    [ "$(ls "$tmp" | wc -l)" -eq 1 ] || die "$file does not hold one top folder"
    mv "$tmp"/* "$2" && rmdir "$tmp"
  fi
  for p in "${patches[@]}"; do
    patch -d "$2" -p1 --forward <"$ROOT/windows/patches/$p" >>"$LOG" 2>&1 ||
      die "$p does not apply to $1 ${dep_ident[$1]}"
    say "applied $p to $1"
  done
}

# Builds NAME's stage into STAGE, after dep_load: the prefix of the stage
# before it (PREVIOUS, or none, whose key was PREVIOUS-KEY) copied, its source unpacked, built and
# installed there. Qt's configure and its qmake cannot work in a folder whose
# path has a space, and the cache's may have one: the stage is built in a
# folder of its own and moved into the cache when it is complete. An
# installed Qt finds everything relative to itself, its qmake and its CMake
# files alike.
build_stage() {  # NAME STAGE PREVIOUS PREVIOUS-KEY
  local work
  work=$(mktemp -d /tmp/sonavi-chain.XXXXXX)
  # shellcheck disable=SC2064 # the folder of this stage
  trap "rm -rf $(printf '%q ' "$work" "$LINKS")" EXIT
  if [ -n "$3" ]; then
    cp -a "$3/prefix" "$work/prefix" || die "could not copy $3/prefix"
  else
    mkdir "$work/prefix"
  fi
  PREFIX=$work/prefix
  unpack "$1" "$work/source/$1"
  mkdir -p "$work/build/$1"
  local t0=$SECONDS
  WATCH=$work run_logged "build $1 (${dep_ident[$1]})" \
    in_dir "$work/build/$1" "${BUILDER_CODE[$builder]%% *}" "$work/source/$1" "$work/build/$1"
  rm -rf "$work/build"
  { stage_inputs "$1" "$4"; [ -n "$3" ] || toolchain_inputs; } >"$work/inputs.txt"
  printf 'build_seconds=%s\nbuilt=%s\n' $((SECONDS - t0)) "$(date -u +%Y-%m-%dT%H:%M:%SZ)" >"$work/stamp"
  # Into the cache under a name of its own, then renamed: another build that
  # made the same stage meanwhile keeps its own, which is the same.
  local landing
  landing=$(mktemp -d "$CHAIN_DIR/.$1-XXXXXX")
  # shellcheck disable=SC2064 # the folders of this stage
  trap "rm -rf $(printf '%q ' "$work" "$landing" "$LINKS")" EXIT
  chmod u=rwx,go=rx "$landing"
  mv "$work/prefix" "$work/source" "$work/inputs.txt" "$work/stamp" "$landing/" ||
    die "could not move the stage of $1 from $work into $CHAIN_DIR"
  mv -T "$landing" "$2" 2>/dev/null || rm -rf "$landing"
  rm -rf "$work"
  trap 'rm -rf "$LINKS"' EXIT
}

# The stage of each dependency, in DEPS_ORDER: stage_of[NAME], the folder
# its key names, key_before[NAME], the key of the stage before it, and
# dep_source[NAME], its unpacked source there.
chain_stages() {
  declare -gA stage_of=() key_before=() dep_source=()
  local dep key inputs problem
  inputs=$(toolchain_inputs) || die "the toolchain's pins could not be read from windows/sources.lock"
  key=$(key_of <<<"$inputs")
  for dep in "${DEPS_ORDER[@]}"; do
    dep_load "$dep" || die "windows/deps/$dep.sh could not be read"
    # A file the build cannot take stops it here, before anything is built.
    problem=$(dep_check "$dep") || die "$problem"
    [ -n "${BUILDER_CODE[$builder]:-}" ] ||
      die "windows/deps/$dep.sh: builder=$builder; it is one of ${!BUILDER_CODE[*]}"
    if [ "$builder" = qtbase ]; then
      problem=$(unlisted_plugin_switches 2>&1 >/dev/null) ||
        die "windows/deps/$dep.sh: $problem; put it back in plugins"
    fi
    key_before[$dep]=$key
    key=$(stage_inputs "$dep" "$key" | key_of)
    stage_of[$dep]=$CHAIN_DIR/$dep-$key
    dep_source[$dep]=${stage_of[$dep]}/source/$dep
  done
}

# Stages that no build has used for 14 days (an older lock's, another
# checkout's) go, and what a build killed while moving a stage in left a day
# ago. A build touches the stamp of each stage it uses.
prune_stages() {
  local dir
  find "$CHAIN_DIR" -mindepth 2 -maxdepth 2 -name stamp -mtime +14 -printf '%h\n' |
    while IFS= read -r dir; do rm -rf --one-file-system "$dir"; done
  find "$CHAIN_DIR" -mindepth 1 -maxdepth 1 -name '.*' -mtime +1 -exec rm -rf --one-file-system {} +
}

# Builds each stage that the cache lacks, in order, each from the one before
# it; sets PREFIX.
build_chain() {
  chain_stages
  local dep stage previous=
  chain_built_now=() chain_secs=0
  mkdir -p "$CHAIN_DIR"
  for dep in "${DEPS_ORDER[@]}"; do
    stage=${stage_of[$dep]}
    if [ -f "$stage/stamp" ]; then
      touch "$stage/stamp"
    else
      dep_load "$dep" || die "windows/deps/$dep.sh could not be read"
      build_stage "$dep" "$stage" "$previous" "${key_before[$dep]}"
      chain_built_now+=("$dep")
    fi
    chain_secs=$((chain_secs + $(sed -n 's/^build_seconds=//p' "$stage/stamp")))
    previous=$stage
  done
  PREFIX=$stage/prefix
  prune_stages
  if [ ${#chain_built_now[@]} -eq 0 ]; then
    say "reusing the static Qt and its libraries in $PREFIX (built in $(fmt_secs "$chain_secs") when they were made)"
  else
    say "built ${chain_built_now[*]}; the static Qt and its libraries are in $PREFIX"
  fi
  [ -f "$PREFIX/lib/cmake/Qt5Widgets/Qt5WidgetsConfig.cmake" ] || die "$PREFIX holds no Qt"
}
