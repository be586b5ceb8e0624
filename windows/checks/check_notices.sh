#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# windows/components/check-notices against a link map shaped like the Windows
# executable's, with the toolchain's real runtime files: it passes when every
# component linked in has a notice; it fails, naming the component, when the
# notice of a Qt helper library, of third-party code compiled into Qt Core, of
# a library built from Debian's source (also those Qt links instead of its own
# copies) or of a Debian package's runtime is missing; and it fails on code in
# a Qt library that no rule attributes.
# Usage: check_notices.sh CHECK_NOTICES_SCRIPT
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cc=x86_64-w64-mingw32-gcc-posix
libgcc=$($cc -print-libgcc-file-name)
libmingw32=$($cc -print-file-name=libmingw32.a)
crt2=$($cc -print-file-name=crt2.o)
crtbegin=$($cc -print-file-name=crtbegin.o)
qt=/cache/qt-5.15.8/prefix
obj=CMakeFiles/Sonavi-Voreinstellungen.dir/src

write_map() {
    cat <<MAP
Archive member included to satisfy reference by file (symbol)

$qt/lib/libQt5Widgets.a(qapplication.o)
                              $obj/main.cpp.obj (QApplication::QApplication(int&, char**, int))
$qt/lib/libQt5Core.a(qlocale.o)
                              $qt/lib/libQt5Widgets.a(qapplication.o) (QLocale::QLocale())
$qt/lib/libQt5Core.a(qlocale_tools.o)
                              $qt/lib/libQt5Core.a(qlocale.o) (qt_doubleToAscii(double, QLocaleData::DoubleForm, int, char*, int, bool&, int&))
$qt/lib/libQt5Core.a(bignum-dtoa.o)
                              $qt/lib/libQt5Core.a(qlocale_tools.o) (double_conversion::BignumDtoa(double, double_conversion::BignumDtoaMode, int, double_conversion::Vector<char>, int*, int*))
$qt/lib/libqtpcre2.a(pcre2_compile.o)
                              $qt/lib/libQt5Core.a(qregularexpression.o) (pcre2_compile_16)
$qt/plugins/imageformats/libqtiff.a(qtiffhandler.o)
                              $obj/../Sonavi-Voreinstellungen_plugin_import.cpp.obj (qt_static_plugin_QTiffPlugin())
/cache/deps/lib/libtiff.a(tif_open.o)
                              $qt/plugins/imageformats/libqtiff.a(qtiffhandler.o) (TIFFClientOpen)
/cache/deps/lib/libpng16.a(png.c.obj)
                              $qt/lib/libQt5Gui.a(qpnghandler.o) (png_create_read_struct)
/cache/deps/lib/libjpeg.a(jdapimin.c.obj)
                              $qt/plugins/imageformats/libqjpeg.a(qjpeghandler.o) (jpeg_CreateDecompress)
/cache/deps/lib/libpcre2-16.a(pcre2_match.c.obj)
                              $qt/lib/libQt5Core.a(qregularexpression.o) (pcre2_match_16)
/cache/deps/lib/libdouble-conversion.a(strtod.cc.obj)
                              $qt/lib/libQt5Core.a(qlocale_tools.o) (double_conversion::Strtod(double_conversion::Vector<char const>, int))
$libmingw32(lib64_libmingw32_a-gccmain.o)
                              $crt2 (__main)
$libgcc(_chkstk_ms.o)
                              $obj/main.cpp.obj (___chkstk_ms)
${1:-}

Discarded input sections

 .text          0x0000000000000000        0x0 $obj/main.cpp.obj

Memory Configuration

Name             Origin             Length             Attributes
*default*        0x0000000000000000 0xffffffffffffffff

Linker script and memory map

LOAD $crt2
LOAD $crtbegin
LOAD $obj/main.cpp.obj
LOAD $qt/lib/libQt5Widgets.a
LOAD $libgcc
LOAD dll stuff
MAP
}

ids="qtbase qtbase:unicode-cldr qtbase:freebsd qtbase:doubleconversion qtbase:pcre2
qtimageformats debian:tiff debian:mingw-w64 debian:gcc-mingw-w64
debian:libpng1.6 debian:libjpeg-turbo debian:pcre2 debian:double-conversion"
notices() {
    local id
    for id in $ids; do
        [[ "$id" == "${1:-}" ]] || printf 'N. some component\nId:        %s\nLicense:   X\n\n' "$id"
    done
}

# The component list of third-party-notices --components, without MISSING.
components() {
    local id first=1
    printf '{"components": ['
    for id in $ids; do
        [[ "$id" == "${1:-}" ]] && continue
        ((first)) || printf ', '
        printf '{"id": "%s", "name": "some component"}' "$id"
        first=0
    done
    printf ']}\n'
}

failed=0
expect_fail() {
    local what=$1 pattern=$2 out
    if out=$("$check" "$work/map" "$work/notices" ${3:+"$3"} 2>&1); then
        echo "FAIL: passed although $what"
        failed=1
    elif [[ $(wc -l <<<"$out") -ne 1 || "$out" != *"$pattern"* ]]; then
        echo "FAIL: $what, but it said: $out"
        failed=1
    fi
}

write_map >"$work/map"
notices >"$work/notices"
if ! out=$("$check" "$work/map" "$work/notices" 2>&1); then
    echo "FAIL: every component has a notice, but it said: $out"
    failed=1
fi

components >"$work/components.json"
if ! out=$("$check" "$work/map" "$work/notices" "$work/components.json" 2>&1); then
    echo "FAIL: every component has a notice and an entry, but it said: $out"
    failed=1
fi

for id in qtbase:pcre2 qtbase:doubleconversion debian:tiff debian:mingw-w64 \
    debian:libpng1.6 debian:libjpeg-turbo debian:pcre2 debian:double-conversion; do
    notices "$id" >"$work/notices"
    expect_fail "the notice for $id is missing" "$id"
    expect_fail "the notice for $id is missing, the list complete" "notices lacks a notice for $id" \
        "$work/components.json"
done

# The same component missing from the list only, then from both: one line
# names it, and each file that lacks it.
notices >"$work/notices"
for id in qtbase:pcre2 debian:tiff qtimageformats; do
    components "$id" >"$work/components.json"
    expect_fail "the list lacks $id" "components.json lacks an entry for $id" "$work/components.json"
    notices "$id" >"$work/notices"
    expect_fail "both lack $id" "notices lacks a notice for $id" "$work/components.json"
    expect_fail "both lack $id" "components.json lacks an entry for $id" "$work/components.json"
    notices >"$work/notices"
done
printf '{"components": [{"name": "no id"}]}\n' >"$work/components.json"
expect_fail "the list is not a component list" "is not a component list" "$work/components.json"
components >"$work/components.json"

notices >"$work/notices"
write_map "$qt/lib/libQt5Gui.a(ftgrays.o)
                              $qt/lib/libQt5Gui.a(qpainter.o) (gray_raster)" >"$work/map"
expect_fail "Qt Gui holds code no rule attributes" "libQt5Gui.a(ftgrays.o)"

exit $failed
