#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# windows/components/check-notices against a link map shaped like the Windows
# executable's, with the toolchain's real runtime files: it passes when every
# component linked in has a notice; it fails, naming the component, when the
# notice of a Qt helper library, of third-party code compiled into Qt Core, of
# a library built from Debian's source (also those Qt links instead of its own
# copies) or of a Debian package's runtime is missing; and it fails on code in
# a Qt library that no rule attributes. The Qt helper archives, the libraries
# of the chain and the plugins that link one are those the dependency files
# (windows/deps/) give, read as the check reads them.
# Usage: check_notices.sh CHECK_NOTICES_SCRIPT
set -euo pipefail
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# What the dependency files give, a line each: "qt NAME" (the dependency Qt's
# configure builds), "helper ARCHIVE ID" (the archive Qt makes of a bundled
# copy), "library ARCHIVE ID" (a library of the chain), "plugin ARCHIVE
# MODULE LIBRARY-ARCHIVE ID" (a plugin that links a library of the chain).
facts=$(/usr/bin/python3 - "$(dirname "$check")/.." <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from winbuild import deps, errors
with errors.exits():
    qt = deps.qtbase()
    print("qt", qt.name)
    for c in qt.copies():
        if c.archive and c.ids:
            print("helper", c.archive, f"{qt.name}:{c.ids[0]}")
    for d in deps.libraries():
        if d.get("libraries"):
            print("library", d.get("libraries")[0], f"debian:{d.locked().name}")
    for m in deps.with_builder("qt-module"):
        archives = {p: facts[0] for p, facts in m.plugin_rows().items()}
        for c in m.copies():
            if c.plugin in archives and c.stands_in:
                d = deps.named(c.stands_in, m)
                print("plugin", archives[c.plugin], m.name, d.get("libraries")[0], f"debian:{d.locked().name}")
PY
)
QT=$(awk '$1 == "qt" {print $2}' <<<"$facts")
helper_ids=$(awk '$1 == "helper" {print $3}' <<<"$facts")
library_ids=$(awk '$1 == "library" {print $3}' <<<"$facts")
plugin_ids=$(awk '$1 == "plugin" {print $3, $5}' <<<"$facts")
for what in QT helper_ids library_ids plugin_ids; do
    [[ -n ${!what} ]] || { echo "FAIL: the dependency files give no $what"; exit 1; }
done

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
$(while read -r kind archive module library _; do
    case $kind in
        helper) printf '%s\n%30s%s\n' "$qt/lib/$archive(helper.o)" "" "$qt/lib/libQt5Core.a(qlocale.o) (helper)" ;;
        library) printf '%s\n%30s%s\n' "/cache/deps/lib/$archive(part.c.obj)" "" "$qt/lib/libQt5Core.a(qlocale.o) (part)" ;;
        plugin)
            name=${archive#q}
            printf '%s\n%30s%s\n' "$qt/plugins/imageformats/lib$archive.a(q${name}handler.o)" "" \
                "$obj/../Sonavi-Voreinstellungen_plugin_import.cpp.obj (qt_static_plugin_Q${name}Plugin())"
            printf '%s\n%30s%s\n' "/cache/deps/lib/$library(linked.c.obj)" "" \
                "$qt/plugins/imageformats/lib$archive.a(q${name}handler.o) (linked)" ;;
    esac
done <<<"$facts")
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

ids="$QT $QT:unicode-cldr $QT:freebsd $QT:doubleconversion $helper_ids $plugin_ids
debian:mingw-w64 debian:gcc-mingw-w64 $library_ids"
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

for id in $helper_ids $QT:doubleconversion $plugin_ids debian:mingw-w64 $library_ids; do
    notices "$id" >"$work/notices"
    expect_fail "the notice for $id is missing" "$id"
    expect_fail "the notice for $id is missing, the list complete" "notices lacks a notice for $id" \
        "$work/components.json"
done

# The same component missing from the list only, then from both: one line
# names it, and each file that lacks it.
notices >"$work/notices"
read -r module linked < <(awk '$1 == "plugin" {print $3, $5; exit}' <<<"$facts")
for id in $(head -n 1 <<<"$helper_ids") "$linked" "$module"; do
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
