# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Checks that no code of a library that Qt bundles in its source is linked
# where Debian's library serves instead. Sourced by scripts/test-windows, whose
# check, pass, fail, OUT and TRIPLE it uses.

BUNDLED_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
BUNDLED_CHECK=$BUNDLED_DIR/../../../check-bundled-copies

# bundled_copy_checks MAP QTBASE_SRC QTIMAGEFORMATS_SRC: the executable's link
# map passes; a planted program that links one object of Qt's own PCRE2, as a
# Qt configured without -system-pcre would, is refused in one line naming it.
bundled_copy_checks() {
  local map=$1 qtbase=$2 qtimageformats=$3 dir=$OUT/bundled pcre2 out
  check "the executable links no code of Qt's bundled copies" \
    "$BUNDLED_CHECK" "$map" "qtbase=$qtbase" "qtimageformats=$qtimageformats"
  rm -rf "$dir" && mkdir -p "$dir"
  pcre2=$qtbase/src/3rdparty/pcre2/src
  if ! "$TRIPLE-gcc" -c -DHAVE_CONFIG_H -DPCRE2_CODE_UNIT_WIDTH=16 -DPCRE2_STATIC -I"$pcre2" \
         "$pcre2/pcre2_chartables.c" -o "$dir/pcre2_chartables.o" ||
     ! "$TRIPLE-ar" rcs "$dir/libqtpcre2.a" "$dir/pcre2_chartables.o" ||
     ! "$TRIPLE-gcc" "$BUNDLED_DIR/planted.c" -L"$dir" -lqtpcre2 -Wl,-Map="$dir/planted.map" \
         -o "$dir/planted.exe"; then
    fail "the planted program with Qt's PCRE2 could not be built"
    return
  fi
  out=$("$BUNDLED_CHECK" "$dir/planted.map" "qtbase=$qtbase" "qtimageformats=$qtimageformats" 2>&1) && out="passed: $out"
  echo "  planted: $out"
  check "a build that links Qt's own PCRE2 is refused, in one line naming it" \
    test "$(wc -l <<<"$out")" -eq 1 -a -z "${out##*bundled copy of PCRE2 is linked in*}"
}
