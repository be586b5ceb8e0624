# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Step 4 of windows/build.sh, after the link: the notices for what the
# executable links, from the sources built, and the same component list as
# JSON for the bill of materials (scripts/release), both checked against the
# link map (a linked component missing from either fails the build); then
# the check that nothing of a library Qt bundles is linked in.

# Where each dependency's unpacked source is, for scripts/test-windows.
for dep in "${DEPS_ORDER[@]}"; do printf '%s\t%s\n' "$dep" "${dep_source[$dep]}"; done >"$BUILD_DIR/dependency-sources.txt"

notices=$BUILD_DIR/THIRD-PARTY-NOTICES.txt
component_list=$BUILD_DIR/third-party-components.json
link_map=$BUILD_DIR/maps/$EXE_NAME.map
notices_args=(--qt-prefix "$PREFIX"
  --qtbase-src "${dep_source[qtbase]}" --qtimageformats-src "${dep_source[qtimageformats]}"
  --link-map "$link_map" --lock "$ROOT/windows/sources.lock"
  --output "$notices" --components "$component_list")
[ "${dep_kind[qtimageformats]}" != tarball ] || notices_args+=(--qtimageformats-tarball "${dep_file[qtimageformats]}")
# Every other dependency as the Debian source it was built from, and our
# patches, each with the source folder it was applied to (the notices leave
# out what the link map shows unlinked).
for dep in "${DEPS_ORDER[@]}"; do
  dep_load "$dep" || die "windows/deps/$dep.sh could not be read"
  [[ ${dep_kind[$dep]} != debian || $dep == qt* ]] || notices_args+=(--debian-src "${dep_source[$dep]}")
  for p in "${patches[@]}"; do notices_args+=(--patch "$dep=$ROOT/windows/patches/$p"); done
done
"$ROOT/windows/components/third-party-notices" "${notices_args[@]}" >>"$LOG" 2>&1 ||
  die "could not write $notices and $component_list"
# (With pipefail, a check that fails fails its pipeline.)
"$ROOT/windows/components/check-notices" "$link_map" "$notices" "$component_list" 2>&1 |
  tee -a "$LOG" | sed 's/^/  /' ||
  die "THIRD-PARTY-NOTICES.txt or $(basename "$component_list") does not cover what $EXE_NAME links"

# The link map names every object linked.
"$ROOT/windows/check-bundled-copies" "$link_map" "qtbase=${dep_source[qtbase]}" \
  "qtimageformats=${dep_source[qtimageformats]}" 2>&1 | tee -a "$LOG" | sed 's/^/  /' ||
  die "$EXE_NAME links code that Qt bundles (above)"
