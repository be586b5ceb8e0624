#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Compiles the resource script as the Windows build does, links it into a stub
# Windows program and reads the icon group, the version block and the manifest
# back out.
# Usage: rc.sh RESOURCES_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
rc=$1/sonavi-voreinstellungen.rc
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

x86_64-w64-mingw32-windres -O coff -I "$1" -o "$work/res.o" "$rc"
echo 'int main(void) { return 0; }' >"$work/stub.c"
x86_64-w64-mingw32-gcc -o "$work/stub.exe" "$work/stub.c" "$work/res.o"

# Qt's Windows integration loads the icon by this name.
listing=$(wrestool --list "$work/stub.exe")
grep -q "^--type=14 --name='IDI_ICON1' --language=1033 " <<<"$listing" ||
    fail "no icon group IDI_ICON1 in language 1033:"$'\n'"$listing"
grep -q "^--type=16 --name=1 --language=1033 " <<<"$listing" ||
    fail "no version block in language 1033:"$'\n'"$listing"
# Windows reads a program's manifest from RT_MANIFEST (24) with ID 1 only.
grep -q "^--type=24 --name=1 " <<<"$listing" ||
    fail "no manifest with ID 1:"$'\n'"$listing"

wrestool --extract --type=14 --name=IDI_ICON1 --output="$work/group.ico" "$work/stub.exe"
icons=$(bash "$here/imageinfo.sh" "$work/group.ico")
expected_icons=$(<"$here/expected-icons.txt")
[[ $icons == "$expected_icons" ]] ||
    fail "icon group IDI_ICON1 holds:"$'\n'"$icons"$'\n'"expected:"$'\n'"$expected_icons"

version=$(/usr/bin/python3 "$here/versioninfo.py" "$work/stub.exe")
expected_version=$(<"$here/expected-version.txt")
[[ $version == "$expected_version" ]] ||
    fail "version block differs:"$'\n'"$(diff <(echo "$expected_version") <(echo "$version") || true)"

wrestool --extract --raw --type=24 --name=1 --output="$work/manifest.xml" "$work/stub.exe"
manifest=$(bash "$here/manifestinfo.sh" "$work/manifest.xml")
expected_manifest=$(<"$here/expected-manifest.txt")
[[ $manifest == "$expected_manifest" ]] ||
    fail "manifest differs:"$'\n'"$(diff <(echo "$expected_manifest") <(echo "$manifest") || true)"
