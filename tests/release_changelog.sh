#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# What a release carries of CHANGELOG.md: scripts/lib/changelog.py on one
# changelog, a version per case: a tag's section, with or without a "v" in
# its heading, ended by the next heading or the link definitions, its kinds
# of change headed in German (the six of Keep a Changelog, in the section of
# 1.3.0); a tag without a section, without a date or entries, or with a
# heading outside the six stops with one line; a snapshot carries none. Then
# scripts/release itself, in a small clone with a tagged commit and a faked
# build record: the zip's files for a tag hold NEUIGKEITEN.txt, the text its
# case above wants as Windows text, a snapshot's do not (archive_entries); a
# tag without its section, or with an unknown heading, is refused in one line
# before anything is written, outside the build root and in it; a tag with
# its section and a snapshot go on into the build root (a stub
# windows/build.sh here).
# Usage: tests/release_changelog.sh
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
ok() { echo "  ok    $1"; passed=$((passed + 1)); }
fail() { echo "  FAIL  $1"; failed=$((failed + 1)); }

cat >"$work/CHANGELOG.md" <<'EOF'
# Changelog

## [Unreleased]

### Added

- Noch nicht erschienen.

## [1.3.0] - 2027-04-01

### Added
- Eins.

### Changed
- Zwei.

### Deprecated
- Drei.

### Removed
- Vier.

### Fixed
- Fünf.

### Security
- Sechs.

## [1.2.30] - 2027-03-01

### Fixed

- Eine andere Version, die nur so beginnt.

## [1.2.5] - 2027-02-15

### Fixed
- Ein Fehler weniger.

### Improved
- Keine der sechs Arten.

## [1.2.3] - 2027-02-01
### Changed
- Die Sicherung trägt das Datum.

### Security
- Qt mit Debians Korrekturen.

## [v1.1.0] - 2027-01-01

### Added

- Mit "v" im Kopf.


## [1.0.0]

### Added

- Ohne Datum.

## [0.9.0] - 2026-12-24

## [0.8.0] - 2026-12-20

### Added

- Die erste.

[Unreleased]: https://code.example/sonavi/compare/v1.2.3...HEAD
[0.8.0]: https://code.example/sonavi/releases/v0.8.0
EOF

# section VERSION: what changelog.section gives, or "stops: LINE".
section() {
    /usr/bin/python3 - "$top/scripts/lib" "$work/CHANGELOG.md" "$1" <<'EOF'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
import changelog
try:
    out = changelog.section(open(sys.argv[2], encoding="utf-8").read(), sys.argv[3])
except changelog.Stop as e:
    out = f"stops: {e}\n"
sys.stdout.write("nothing\n" if out is None else out)
EOF
}

# The version of each case, then the text wanted up to a line "--"; kept
# for the zip's NEUIGKEITEN.txt below.
declare -A wanted
while IFS= read -r version; do
    want=""
    while IFS= read -r line && [ "$line" != "--" ]; do want+="$line"$'\n'; done
    wanted[$version]=$want
    got=$(section "$version"; echo .)
    got=${got%.}
    if [ "$got" = "$want" ]; then
        ok "$version: $(head -n 1 <<<"$got")"
    else
        fail "$version: wanted"$'\n'"$want""got"$'\n'"$got"
    fi
done <<'CASES'
v1.3.0
## [1.3.0] - 2027-04-01

### Neu
- Eins.

### Geändert
- Zwei.

### Veraltet
- Drei.

### Entfernt
- Vier.

### Behoben
- Fünf.

### Sicherheit
- Sechs.
--
v1.2.3
## [1.2.3] - 2027-02-01

### Geändert
- Die Sicherung trägt das Datum.

### Sicherheit
- Qt mit Debians Korrekturen.
--
v1.1.0
## [v1.1.0] - 2027-01-01

### Neu

- Mit "v" im Kopf.
--
v0.8.0
## [0.8.0] - 2026-12-20

### Neu

- Die erste.
--
v1.2.5
stops: CHANGELOG.md's section for v1.2.5 has the heading "### Improved": write one of Added, Changed, Deprecated, Removed, Fixed, Security
--
v1.2.4
stops: CHANGELOG.md has no section for v1.2.4: add '## [1.2.4] - YYYY-MM-DD' with what changed, commit it and tag that commit (git tag -d v1.2.4 first)
--
v1.2
nothing
--
v1.0.0
stops: CHANGELOG.md's heading for v1.0.0 has no date ("## [1.0.0]"): write '## [1.0.0] - YYYY-MM-DD'
--
v0.9.0
stops: CHANGELOG.md's section for v0.9.0 is empty: say what changed for users
--
snapshot-0123456789ab
nothing
--
CASES

# scripts/release in a small clone: what it imports, a stub for the build
# root's entry, and a build record of the committed tree.
repo=$work/repo
g() { git -C "$repo" -c user.name=t -c user.email=t@example.org -c commit.gpgsign=false -c tag.gpgsign=false "$@"; }
mkdir -p "$repo/scripts/lib" "$repo/windows/sources" "$repo/windows/winbuild"
cp "$top/scripts/release" "$repo/scripts/"
cp "$top/scripts/lib/version" "$top/scripts/lib/changelog.py" "$repo/scripts/lib/"
cp "$top/windows/sources/"*.py "$repo/windows/sources/"
cp "$top/windows/winbuild/"*.py "$repo/windows/winbuild/"
mkdir -p "$repo/data"
cp "$top/.gitignore" "$top/LICENSE" "$repo/"
cp "$top/data/LIESMICH.txt" "$repo/data/"
cp "$work/CHANGELOG.md" "$repo/"
printf '#!/bin/sh\necho "build root entered: $*"\nexit 3\n' >"$repo/windows/build.sh"
chmod 755 "$repo/windows/build.sh"
git init -q "$repo" && g add -A && g commit -qm one || exit 1
mkdir -p "$repo/build-windows/test-windows"
echo MZ >"$repo/build-windows/Sonavi-Voreinstellungen.exe"
exe_sha=$(sha256sum <"$repo/build-windows/Sonavi-Voreinstellungen.exe" | cut -c1-64)
tree=$("$repo/scripts/lib/version" --tree) || exit 1
printf 'Tree-Before-Build: %s\nTree-After-Build: %s\nSHA-256: %s\n' "$tree" "$tree" "$exe_sha" \
    >"$repo/build-windows/source-tree.txt"
echo "$exe_sha" >"$repo/build-windows/test-windows/passed.sha256"
echo "Notices" >"$repo/build-windows/THIRD-PARTY-NOTICES.txt"

# entries VERSION NAMES...: the zip's files that scripts/release's
# archive_entries gives for VERSION, in their order, are NAMES; a tag's
# NEUIGKEITEN.txt is the text its case wants, as Windows text (CRLF, a byte
# order mark for the umlauts).
entries() {
    local version=$1 got want
    shift
    want="$*"
    got=$(/usr/bin/python3 - "$repo/scripts/release" "$version" "$work/notes.txt" <<'EOF2'
import runpy, sys
release = runpy.run_path(sys.argv[1], run_name="release_under_test")
entries = release["archive_entries"](sys.argv[2], b"MZ", b"{}", release["release_notes"](sys.argv[2]))
for name, data, mode in entries:
    if name == release["NOTES"]:
        with open(sys.argv[3], "wb") as f:
            f.write(data)
print(" ".join(name for name, _, _ in entries))
EOF2
)
    if [ "$got" != "$want" ]; then
        fail "the zip's files for $version: wanted $want, got $got"
    elif [[ $version == v* ]] && ! printf '%s' "${wanted[$version]}" | sed 's/$/\r/' | cat <(printf '\xef\xbb\xbf') - |
        cmp -s - "$work/notes.txt"; then
        fail "the zip's NEUIGKEITEN.txt for $version is not its case's text as Windows text: $(od -c "$work/notes.txt" | head -n 3)"
    else
        ok "the zip's files for $version: $got"
    fi
    rm -f "$work/notes.txt"
}
bom_of() { echo "Sonavi-Voreinstellungen-$1.cdx.json"; }
for version in v1.3.0 v1.2.3; do
    entries "$version" Sonavi-Voreinstellungen.exe LIESMICH.txt NEUIGKEITEN.txt LIZENZ.txt THIRD-PARTY-NOTICES.txt \
        "$(bom_of "$version")"
done
entries snapshot-0123456789ab Sonavi-Voreinstellungen.exe LIESMICH.txt LIZENZ.txt THIRD-PARTY-NOTICES.txt \
    "$(bom_of snapshot-0123456789ab)"

# release NAME TAG IN-ROOT WANTED: with TAG (none: a snapshot) at HEAD, and
# SONAVI_IN_BUILD_ROOT set when IN-ROOT is "root", scripts/release prints
# WANTED (a pattern) as its one line, fails and writes no dist/.
release() {
    local name=$1 tag=$2 root=$3 want=$4 out rc=0
    g tag -l | while read -r t; do g tag -d "$t" >/dev/null; done
    [ "$tag" = none ] || g tag -a "$tag" -m "$tag" || { fail "$name: git tag $tag failed"; return; }
    rm -rf "$repo/dist"
    if [ "$root" = root ]; then
        out=$(SONAVI_IN_BUILD_ROOT=1 "$repo/scripts/release" 2>&1) || rc=$?
    else
        out=$(env -u SONAVI_IN_BUILD_ROOT "$repo/scripts/release" 2>&1) || rc=$?
    fi
    # shellcheck disable=SC2053 # WANTED is a pattern
    if [ "$rc" -ne 0 ] && [ "$(wc -l <<<"$out")" -eq 1 ] && [[ $out == $want ]] && [ ! -e "$repo/dist" ]; then
        ok "$name: $out (exit $rc)"
    else
        fail "$name: wanted one line \"$want\", a failure and no dist/; got exit $rc$([ ! -e "$repo/dist" ] || echo ", dist/ made"): $out"
    fi
}
release "a tag without its section" v1.2.4 outside \
    "release: CHANGELOG.md has no section for v1.2.4: add '## \[1.2.4\] - YYYY-MM-DD' with what changed, *"
release "a tag without its section, in the build root" v1.2.4 root \
    "release: CHANGELOG.md has no section for v1.2.4: add '## \[1.2.4\] - YYYY-MM-DD' with what changed, *"
release "a tag whose section has no date, in the build root" v1.0.0 root \
    "release: CHANGELOG.md's heading for v1.0.0 has no date *"
release "a tag whose section has a heading outside the six" v1.2.5 outside \
    "release: CHANGELOG.md's section for v1.2.5 has the heading \"### Improved\": write one of *"
release "a tag with its section" v1.2.3 outside "build root entered: --run $repo/scripts/release"
release "a snapshot" none outside "build root entered: --run $repo/scripts/release"

echo "release_changelog: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
