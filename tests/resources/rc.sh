#!/usr/bin/env bash
# Compiles the resource script as the Windows build does, links it into a stub
# Windows program and reads the icon group and the version block back out.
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

x86_64-w64-mingw32-windres -O coff -o "$work/res.o" "$rc"
echo 'int main(void) { return 0; }' >"$work/stub.c"
x86_64-w64-mingw32-gcc -o "$work/stub.exe" "$work/stub.c" "$work/res.o"

# Qt's Windows integration loads the icon by this name.
listing=$(wrestool --list "$work/stub.exe")
grep -q "^--type=14 --name='IDI_ICON1' --language=1033 " <<<"$listing" ||
    fail "no icon group IDI_ICON1 in language 1033:"$'\n'"$listing"
grep -q "^--type=16 --name=1 --language=1033 " <<<"$listing" ||
    fail "no version block in language 1033:"$'\n'"$listing"

wrestool --extract --type=14 --name=IDI_ICON1 --output="$work/group.ico" "$work/stub.exe"
icons=$(python3 "$here/imageinfo.py" "$work/group.ico")
expected_icons=$(<"$here/expected-icons.txt")
[[ $icons == "$expected_icons" ]] ||
    fail "icon group IDI_ICON1 holds:"$'\n'"$icons"$'\n'"expected:"$'\n'"$expected_icons"

wrestool --extract --raw --type=16 --output="$work/version.bin" "$work/stub.exe"
version=$(python3 "$here/versioninfo.py" "$work/version.bin")
expected_version=$(<"$here/expected-version.txt")
[[ $version == "$expected_version" ]] ||
    fail "version block differs:"$'\n'"$(diff <(echo "$expected_version") <(echo "$version") || true)"
