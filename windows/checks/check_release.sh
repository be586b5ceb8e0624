#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# scripts/check-release on small fake releases in a folder whose path has a
# space: a sources archive whose scripts/build-windows copies a small PE file
# into build-windows/Sonavi-Voreinstellungen.exe, and fails unless it runs
# without network, without SONAVI_SOURCES and from a path with spaces and
# umlauts; the zip, its bill of materials and SHA256SUMS made as
# scripts/release makes them. check-release really unpacks the archive and
# runs it. Each case changes one thing of a good release and wants the exit
# status and the last line; a failure before the build is that one line alone.
# Usage: windows/checks/check_release.sh (needs unshare: root, or a user with
# subordinate ids; without it, exit 77: skipped)
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
P=Sonavi-Voreinstellungen
V=v9.8.7
zip=$P-$V-win64.zip src=$P-$V-sources.tar bom=$P-$V.cdx.json
passed=0 failed=0

if [ "$(id -u)" -eq 0 ]; then probe=(unshare -n true); else probe=(unshare --map-auto --map-root-user --net true); fi
if ! why=$("${probe[@]}" 2>&1); then
    echo "check_release: skipped: ${probe[*]} fails here (${why:-no output}), and check-release builds offline with it"
    exit 77
fi
for tool in osslsigncode openssl python3 tar sha256sum; do
    command -v "$tool" >/dev/null || { echo "check_release: $tool is not installed"; exit 1; }
done

# The executable: a PE file, so that osslsigncode signs it; signed once and
# unsigned again, so that its checksum is the one removing a signature gives.
pe() {  # FILL-TEXT OUT
    python3 - "$1" "$2" <<'EOF'
import struct, sys
text, out = sys.argv[1:]
dos = b"MZ" + b"\0" * 58 + struct.pack("<I", 0x40)
coff = struct.pack("<HHIIIHH", 0x8664, 1, 0, 0, 0, 240, 0x22)
opt = struct.pack("<HBBIIIIIQIIHHHHHHIIIIHHQQQQII", 0x20B, 0, 0, 0x200, 0, 0, 0x1000, 0x1000,
                  0x140000000, 0x1000, 0x200, 6, 0, 0, 0, 6, 0, 0, 0x2000, 0x200, 0, 2, 0x8160,
                  0x100000, 0x1000, 0x100000, 0x1000, 0, 16) + b"\0" * 128
section = struct.pack("<8sIIIIIIHHI", b".text", 0x10, 0x1000, 0x200, 0x200, 0, 0, 0, 0, 0x60000020)
head = (dos + b"PE\0\0" + coff + opt + section).ljust(0x200, b"\0")
with open(out, "wb") as f:
    f.write(head + (text.encode() * 0x200)[:0x200])
EOF
}
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$work/key.pem" -out "$work/cert.pem" -subj /CN=check_release \
    -days 2 2>/dev/null || { echo "check_release: openssl could not make a test certificate"; exit 1; }
sign() { osslsigncode sign -certs "$work/cert.pem" -key "$work/key.pem" -in "$1" -out "$2" >/dev/null; }
unsign() { osslsigncode remove-signature -in "$1" -out "$2" >/dev/null; }
for name in built other; do
    if ! { pe "$name " "$work/$name.raw" && sign "$work/$name.raw" "$work/$name.once" &&
        unsign "$work/$name.once" "$work/$name.exe" && sign "$work/$name.exe" "$work/$name.signed"; }; then
        echo "check_release: the test's $name.exe could not be made"; exit 1
    fi
done
# One byte of the text changed.
python3 -c 'import sys; d = bytearray(open(sys.argv[1], "rb").read()); d[0x210] ^= 1; open(sys.argv[2], "wb").write(d)' \
    "$work/built.exe" "$work/changed.exe"
sha() { sha256sum <"$1" | cut -d' ' -f1; }
built_sha=$(sha "$work/built.exe")

# The sources archive's tree: its build, the file it builds and VERSION.
tree=$work/tree/$P-$V
mkdir -p "$tree/scripts"
cp "$work/built.exe" "$tree/payload.exe"
printf 'Version: %s\nCommit: %s\n' "$V" 0123456789abcdef0123456789abcdef01234567 >"$tree/VERSION"
cat >"$tree/scripts/build-windows" <<'EOF'
#!/usr/bin/env bash
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
[[ $here == *" "* && $here == *ü* ]] || { echo "ERROR: built in $here, a path without spaces and umlauts"; exit 4; }
[ -z "${SONAVI_SOURCES+set}" ] || { echo "ERROR: SONAVI_SOURCES is set ($SONAVI_SOURCES)"; exit 4; }
# The build root's image, made online before the offline build.
if [ "${1:-}" = --fetch-only ]; then
    [ ! -e "$here/fail-image" ] || { echo "ERROR: $(cat "$here/fail-image")"; exit 1; }
    : >"$here/image-made"
    exit 0
fi
[ -e "$here/image-made" ] || { echo "ERROR: built before its root's image was made"; exit 4; }
# Every network interface but lo is one that reaches out.
! grep -v '^ *lo:' /proc/net/dev | grep -q ':' || { echo "ERROR: a network is reachable"; exit 4; }
[ ! -e "$here/fail" ] || { echo "ERROR: $(cat "$here/fail")"; exit 3; }
mkdir -p "$here/build-windows"
cp "$here/payload.exe" "$here/build-windows/Sonavi-Voreinstellungen.exe"
echo "build-windows: SHA-256 $(sha256sum <"$here/build-windows/Sonavi-Voreinstellungen.exe" | cut -d' ' -f1)"
EOF
chmod 755 "$tree/scripts/build-windows"

# What a case's set-up calls, in the release's folder.
retar() { tar --format=gnu -cf "$src" -C "$work/tree" "$P-$V"; }
# pack EXE [BOM-TEXT]: the zip, as scripts/release orders it; EXE "-" for none.
pack() {
    python3 - "$zip" "$1" "$bom" "${2:-}" <<'EOF'
import sys, zipfile
out, exe, bom, bom_text = sys.argv[1:]
with zipfile.ZipFile(out, "w") as z:
    if exe != "-":
        z.write(exe, "Sonavi-Voreinstellungen.exe")
    z.writestr("LIESMICH.txt", "Sonavi-Voreinstellungen\r\n")
    z.writestr(bom, bom_text or open(bom, "rb").read())
EOF
}
resum() { sha256sum "$zip" "$bom" "$src" >SHA256SUMS; }
good() {
    echo '{"bomFormat": "CycloneDX"}' >"$bom"
    retar && pack "$work/built.exe" && resum
}

# case_ NAME SET-UP EXIT LAST-LINE [before | BEFORE-LAST]: SET-UP runs in a
# good release's folder; check-release must exit with EXIT and end with
# LAST-LINE (a glob pattern); a failure before the build ("before") is that
# line alone; BEFORE-LAST, a pattern, the line before it.
release="$work/Meine Downloads/release"
case_() {
    local name=$1 setup=$2 want_rc=$3 want=$4 when=${5:-} out rc=0 last lines previous kept line
    rm -rf "$release" && mkdir -p "$release"
    if ! (cd "$release" && good && eval "$setup"); then
        echo "  FAIL  $name: the set-up failed"; failed=$((failed + 1)); return
    fi
    out=$(SONAVI_SOURCES=/somewhere/else "$top/scripts/check-release" "$release" 2>&1) || rc=$?
    last=$(tail -n 1 <<<"$out")
    lines=$(wc -l <<<"$out")
    previous=$(tail -n 2 <<<"$out" | head -n 1)
    # A failed build's output is kept for a look; not this test's.
    kept=$(sed -n 's|.*its output is in \(/tmp/sonavi-check-release-build\.[A-Za-z0-9]*\.log\)$|\1|p' <<<"$last")
    [ -z "$kept" ] || rm -f "$kept"
    # shellcheck disable=SC2053 # the wanted lines are patterns
    if [ "$rc" -eq "$want_rc" ] && [[ $last == $want ]] && { [ "$when" != before ] || [ "$lines" -eq 1 ]; } &&
        { [ -z "$when" ] || [ "$when" = before ] || [[ $previous == $when ]]; }; then
        echo "  ok    $name: exit $rc, $last"; passed=$((passed + 1))
    else
        echo "  FAIL  $name: wanted exit $want_rc and the last line \"$want\"$([ "$when" != before ] || echo " alone")$([ -z "$when" ] || [ "$when" = before ] || echo " after \"$when\""); got exit $rc:"
        while IFS= read -r line; do echo "          $line"; done <<<"$out"
        failed=$((failed + 1))
    fi
}

same="check-release: the executable in $zip is the one its sources archive builds: the same bytes (SHA-256 $built_sha)"
case_ "the same bytes" ":" 0 "$same"
case_ "without the .cdx.json, the zip's copy checked" "rm '$bom'" 0 "$same"
case_ "signed: compared without its signature" "pack '$work/built.signed' && resum" 0 \
    "check-release: the executable in $zip, without its signature, is the one its sources archive builds: the same bytes (SHA-256 $built_sha; signed $(sha "$work/built.signed"))"
case_ "one byte of the zip's executable changed" "pack '$work/changed.exe' && resum" 1 \
    "check-release: the executable in $zip differs from the one its sources archive builds: SHA-256 $(sha "$work/changed.exe") in the zip, $built_sha built" \
    "*529 * *"
case_ "another executable, signed" "pack '$work/other.signed' && resum" 1 \
    "check-release: the executable in $zip, without its signature, differs from the one its sources archive builds: SHA-256 $(sha "$work/other.exe") in the zip, $built_sha built"
case_ "SHA256SUMS wrong for the zip" "pack '$work/changed.exe'" 1 "check-release: SHA256SUMS does not match $zip" before
case_ "SHA256SUMS wrong for the bill of materials the zip holds" \
    "pack '$work/built.exe' '{}' && sha256sum '$zip' '$src' >sums && grep ' $bom\$' SHA256SUMS >>sums && mv sums SHA256SUMS && rm '$bom'" \
    1 "check-release: SHA256SUMS does not match $bom" before
case_ "SHA256SUMS malformed" "sed -i '1s/^./x/' SHA256SUMS" 1 "check-release: SHA256SUMS cannot be checked: *improperly formatted*" before
case_ "no SHA256SUMS" "rm SHA256SUMS" 1 "check-release: $release holds no SHA256SUMS" before
case_ "the sources archive missing" "rm '$src'" 1 \
    "check-release: $src is listed in SHA256SUMS, but $release has no such file" before
case_ "the zip missing" "rm '$zip'" 1 "check-release: $zip is listed in SHA256SUMS, but $release has no such file" before
case_ "the sources archive not listed" "sed -i '/-sources.tar\$/d' SHA256SUMS" 1 \
    "check-release: SHA256SUMS does not list $src, the sources archive of $zip" before
case_ "no zip listed" "sed -i '/-win64.zip\$/d' SHA256SUMS" 1 "check-release: SHA256SUMS lists no $P-<version>-win64.zip" before
case_ "a listed file outside the folder" "echo \"\$(sha256sum <SHA256SUMS | cut -c1-64)  ../SHA256SUMS\" >>SHA256SUMS" 1 \
    "check-release: SHA256SUMS lists ../SHA256SUMS, which is not a file of $release" before
case_ "the zip without the executable" "pack - && resum" 1 "check-release: $zip holds no $P.exe" before
case_ "a damaged sources archive" "echo 'not a tar archive' >'$src' && resum" 1 "check-release: $src cannot be unpacked: *" before
case_ "a sources archive of another version" \
    "sed -i 's/^Version: .*/Version: v9.8.6/' '$tree/VERSION' && retar && resum; sed -i 's/^Version: .*/Version: $V/' '$tree/VERSION'" \
    1 "check-release: $src is not the sources of $V: its VERSION names \"v9.8.6\"" before
case_ "the build fails" "echo 'the chain stopped' >'$tree/fail' && retar && resum; rm '$tree/fail'" 1 \
    "check-release: the build from $src failed (exit 3): ERROR: the chain stopped; its output is in /tmp/sonavi-check-release-build.*.log"
case_ "the build root cannot be made" "echo 'mmdebstrap could not make the Debian bookworm root' >'$tree/fail-image' && retar && resum; rm '$tree/fail-image'" 1 \
    "check-release: the build root for $src could not be made: ERROR: mmdebstrap could not make the Debian bookworm root" before

echo "check_release: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
