# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Checks that no code of a library that Qt bundles in its source is linked
# where Debian's library serves instead. Sourced by scripts/test-windows, whose
# check, pass, fail, OUT, TRIPLE and EXPECTED it uses.

BUNDLED_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUNDLED_CHECK=$BUNDLED_DIR/../../../check-bundled-copies

# bundled_copy_checks MAP SOURCES: the executable's link map passes, with
# each Qt module whose dependency file lists bundled copies at its source in
# SOURCES (NAME, a tab, its folder: the build's dependency-sources.txt). A
# planted program that links an object of the first copy that Qt makes an
# archive of, named after one of the copy's source files as Qt's build names
# it, is refused in one line naming that copy.
bundled_copy_checks() {
  local map=$1 sources=$2 dir=$OUT/bundled modules=() module folder library archive src file out
  declare -A source_of=()
  while IFS=$'\t' read -r module src; do source_of[$module]=$src; done <"$sources"
  /usr/bin/python3 "$EXPECTED" bundled >"$OUT/expected-bundled.txt"
  while IFS=$'\t' read -r module _ _ _; do
    [[ " ${modules[*]} " == *" $module=${source_of[$module]} "* ]] || modules+=("$module=${source_of[$module]}")
  done <"$OUT/expected-bundled.txt"
  check "the executable links no code of Qt's bundled copies" "$BUNDLED_CHECK" "$map" "${modules[@]}"

  rm -rf "$dir" && mkdir -p "$dir"
  # The first copy that Qt makes an archive of and whose folder is there.
  archive=
  while IFS=$'\t' read -r module folder library archive; do
    [ "$archive" = - ] || [ ! -d "${source_of[$module]}/$folder" ] || break
    archive=
  done <"$OUT/expected-bundled.txt"
  if [ -z "$archive" ]; then
    fail "no bundled copy in the dependency files names the archive Qt makes of it (archive=) and is in its source: nothing to plant"
    return
  fi
  file=$(find "${source_of[$module]}/$folder" -type f \( -name '*.c' -o -name '*.cc' -o -name '*.cpp' \) 2>/dev/null |
    LC_ALL=C sort | head -n 1) || true
  if [ -z "$file" ] ||
     ! echo 'int planted_copy(void) { return 1; }' >"$dir/planted-copy.c" ||
     ! "$TRIPLE-gcc" -c "$dir/planted-copy.c" -o "$dir/$(basename "${file%.*}").o" ||
     ! "$TRIPLE-ar" rcs "$dir/$archive" "$dir/$(basename "${file%.*}").o" ||
     ! "$TRIPLE-gcc" "$BUNDLED_DIR/planted.c" "$dir/$archive" -Wl,-Map="$dir/planted.map" \
         -o "$dir/planted.exe"; then
    fail "the planted program with an object of Qt's $library (${source_of[$module]}/$folder) could not be built"
    return
  fi
  out=$("$BUNDLED_CHECK" "$dir/planted.map" "${modules[@]}" 2>&1) && out="passed: $out"
  echo "  planted ($archive, $(basename "${file%.*}").o): $out"
  check "a build that links Qt's own $library is refused, in one line naming it" \
    test "$(wc -l <<<"$out")" -eq 1 -a -z "${out##*bundled copy of $library is linked in*}"
}
