# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Step 3 of windows/build.sh: the program, linked against the chain's static
# Qt in PREFIX, with the record of the tree it was built from.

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
app_secs=$((SECONDS - app_t0))
