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
notices_args=(--qt-prefix "$PREFIX" --link-map "$link_map" --lock "$ROOT/windows/sources.lock"
  --output "$notices" --components "$component_list")
# Qt's modules by their builders, every other dependency as the Debian source
# it was built from, and our patches, each with the source folder it was
# applied to (the notices leave out what the link map shows unlinked); the
# modules whose files list bundled copies for the check below.
modules=()
qt_module=
for dep in "${DEPS_ORDER[@]}"; do
  dep_load "$dep" || die "windows/deps/$dep.sh could not be read"
  case $builder in
    qtbase) notices_args+=(--qtbase-src "${dep_source[$dep]}") ;;
    qt-module)
      # The notices know one module of image-format plugins beside qtbase.
      [ -z "$qt_module" ] || die "windows/deps/$qt_module.sh and $dep.sh are both built with builder=qt-module; the notices take one such module"
      qt_module=$dep
      notices_args+=(--qt-module "$dep=${dep_source[$dep]}")
      [ "${dep_kind[$dep]}" != tarball ] || notices_args+=(--qt-module-tarball "${dep_file[$dep]}") ;;
    *) [ "${dep_kind[$dep]}" != debian ] || notices_args+=(--debian-src "${dep_source[$dep]}") ;;
  esac
  for p in "${patches[@]}"; do notices_args+=(--patch "$dep=$ROOT/windows/patches/$p"); done
  [ ${#bundled[@]} -eq 0 ] || modules+=("$dep=${dep_source[$dep]}")
done
"$ROOT/windows/components/third-party-notices" "${notices_args[@]}" >>"$LOG" 2>&1 ||
  die "could not write $notices and $component_list"
# (With pipefail, a check that fails fails its pipeline.)
"$ROOT/windows/components/check-notices" "$link_map" "$notices" "$component_list" 2>&1 |
  tee -a "$LOG" | sed 's/^/  /' ||
  die "THIRD-PARTY-NOTICES.txt or $(basename "$component_list") does not cover what $EXE_NAME links"

# The link map names every object linked.
"$ROOT/windows/check-bundled-copies" "$link_map" "${modules[@]}" 2>&1 | tee -a "$LOG" | sed 's/^/  /' ||
  die "$EXE_NAME links code that Qt bundles (above)"
