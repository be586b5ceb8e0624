#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The locked sources (windows/sources/sourcelock.py, sourcesarchive.py) with
# small fixtures and fake apt-get, apt-cache and dpkg-query first on PATH,
# never the network:
# - a locked version that cannot be had, or a file with another SHA-256, stops
#   at once with one line and leaves the cache as it was;
# - files at hand are used without apt, wherever they lie, sources/ first; a
#   missing one is fetched into the cache;
# - the private deb-src list is debianarchive.py's, of Debian 12 or 13, with
#   every processor's binary lists;
# - a toolchain package at another version stops with one line;
# - update-lock looks in Debian 12 and 13, passes over a version whose files
#   are not served, moves to the newest one that is, with its release, and
#   names the CVEs in between; --check reports the same, changing nothing;
# - the lock is windows/sources.lock (the toolchain) and the dependency files
#   of deps/ beside it, each with its source in a LOCK here-document; get
#   names each source by its dependency; a dependency file without one such
#   here-document of one paragraph, or a source in sources.lock, stops;
# - update-lock NAME moves that entry alone, in its own file, every other
#   file and paragraph byte for byte as it was, says so of a named one that
#   does not move, and stops on an unknown name with one line (status 2), the
#   lock as it was;
# - the sources archive is the same bytes twice and holds what the lock names;
# - scripts/release refuses a work tree that differs from HEAD, and an
#   executable built from another tree than HEAD's.
# Usage: sources_lock.sh (silent and 0 when all pass)
set -euo pipefail
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")/../sources" && pwd)
version_helper=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib" && pwd)/version
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export FAKE=$work TMPDIR=$work/tmp
unset SONAVI_SOURCES SONAVI_WIN_CACHE
# The archive of the private lists, whatever this machine's apt set-up names.
export SONAVI_DEBIAN_MIRROR=http://archive.example/debian

# --- fakes: apt-get by $FAKE_APT (loud: must not run; 404; offline;
# unreachable; serve what $FAKE/archive/PKG=VERSION/ holds; serve-links: the
# same as links to it, as apt fetches from a file: archive), apt-cache (what $FAKE/showsrc.SUITE.PKG
# lists, SUITE the first suite of the private list; what $FAKE/show.SUITE.PKG
# lists of the binary packages), dpkg-query ---------------------------------------
mkdir -p "$work/bin" "$work/tmp"
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $*" >>"$FAKE/apt-calls"
if [ "$FAKE_APT" = loud ]; then echo "fake apt-get: apt must not run here: $*" >&2; exit 99; fi
want=${*: -1}
case "$*" in
  # Offline without a word why, or as apt says that the archive is out of reach.
  *" update")
    case $FAKE_APT in
      offline) printf 'Err:1 http://archive.example/debian bookworm InRelease\n' ;;
      unreachable) printf '%s\n' 'Err:1 http://archive.example/debian bookworm InRelease' \
        "  Could not resolve 'archive.example'" \
        "W: Failed to fetch http://archive.example/debian/dists/bookworm/InRelease  Could not resolve 'archive.example'" \
        'W: Some index files failed to download. They have been ignored, or old ones used instead.' ;;
    esac
    exit 0 ;;
  # A new root: the C library, and with the compiler its runtime.
  *" install --simulate "*)
    echo "Inst libc-fake (2 Debian:12/stable [all])"
    [[ " $* " != *" fake-toolchain=3 "* ]] ||
      printf 'Inst fake-runtime (3 Debian:12/stable [all])\nInst fake-toolchain (3 Debian:12/stable [all])\n'
    exit 0 ;;
  *" source --download-only "*)
    if [ "$FAKE_APT" = serve ] && [ -d "$FAKE/archive/$want" ]; then cp "$FAKE/archive/$want"/* .; exit 0; fi
    if [ "$FAKE_APT" = serve-links ] && [ -d "$FAKE/archive/$want" ]; then ln -s "$FAKE/archive/$want"/* .; exit 0; fi
    [[ $FAKE_APT != @(offline|unreachable) ]] || { echo "E: Unable to find a source package for ${want%%=*}"; exit 100; }
    # As apt does: what it could fetch stays behind, then the 404.
    echo partial >"${want%%=*}_partial.orig.tar.gz"
    echo "E: Failed to fetch http://archive.example/debian/pool/main/${want/=/_}.dsc  404  Not Found"
    exit 100 ;;
esac
exit 100
EOF
cat >"$work/bin/apt-cache" <<'EOF'
#!/bin/bash
echo "apt-cache $*" >>"$FAKE/apt-calls"
parts=$(sed -n 's/^Dir::Etc::SourceParts=//p' < <(printf '%s\n' "$@"))
suite=$(cat "$parts"/*.sources | grep -oE '(bookworm|trixie)' | head -n 1)
want=${*: -1}
case "$*" in
  *" showsrc --only-source "*) cat "$FAKE/showsrc.$suite.$want" 2>/dev/null ;;
  *" show "*)
    # One processor's paragraphs where apt is set to one.
    arch=$(sed -n 's/^APT::Architecture=//p' < <(printf '%s\n' "$@"))
    shown=0
    for want; do
      [ "$shown" = 1 ] || { [ "$want" != show ] || shown=1; continue; }
      awk -v RS= -v ORS='\n\n' -v a="$arch" 'a == "" || $0 ~ "Architecture: " a' \
        "$FAKE/show.$suite.${want%%[:=]*}" 2>/dev/null
    done ;;
esac
EOF
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/bash
[ -n "${FAKE_DPKG:-}" ] || exit 1
printf 'installed %s' "$FAKE_DPKG"
EOF
chmod +x "$work/bin/"*
export PATH=$work/bin:$PATH

# --- fixtures --------------------------------------------------------------------
files=$work/files
mkdir -p "$files"
printf 'dsc of demo 1.0-1\n' >"$files/demo_1.0-1.dsc"
printf 'orig of demo 1.0\n' >"$files/demo_1.0.orig.tar.gz"
printf 'debian of demo 1.0-1\n' >"$files/demo_1.0-1.debian.tar.xz"
printf 'extra 2\n' >"$files/extra-2.tar.xz"
sum() { printf ' %s %s %s\n' "$(sha256sum <"$1" | cut -c1-64)" "$(stat -c %s "$1")" "$(basename "$1")"; }
zero=0000000000000000000000000000000000000000000000000000000000000000

# A dependency file, DIR/deps/NAME.sh, its LOCK here-document the paragraph
# on stdin, with bash before and after it that no update may touch.
dep_file() {  # DIR NAME
  mkdir -p "$1/deps"
  { printf '# SPDX-License-Identifier: MIT\n# %s: a test dependency\n\n' "$2"
    printf ": <<'LOCK'\n"; cat; printf 'LOCK\n\n# its options\noptions=(-DTEST=ON)\n'; } >"$1/deps/$2.sh"
}
write_lock() {  # DEMO_VERSION DIR: 1.0-1 (the files above) or another, not to
  # be had; DIR/sources.lock the toolchain, demo in deps/demolib.sh, extra in
  # deps/extralib.sh
  mkdir -p "$2"
  printf '# SPDX-License-Identifier: MIT\n# a test lock\n\nPackage: fake-toolchain\nVersion: 3\nWhy: a test compiler\n' \
    >"$2/sources.lock"
  {
    printf 'Source: demo\nVersion: %s\nChecksums-Sha256:\n' "$1"
    if [ "$1" = 1.0-1 ]; then
      sum "$files/demo_1.0-1.dsc"; sum "$files/demo_1.0.orig.tar.gz"; sum "$files/demo_1.0-1.debian.tar.xz"
    else
      printf ' %s 10 demo_%s.dsc\n %s 10 demo_1.0.orig.tar.gz\n' $zero "$1" $zero
    fi
  } | dep_file "$2" demolib
  { printf 'Tarball: extra\nVersion: 2\nOrigin: the test\nChecksums-Sha256:\n'; sum "$files/extra-2.tar.xz"; } |
    dep_file "$2" extralib
}

fresh() {
  rm -rf "$work/root" "$work/cache" "$work/links" "$work/vendor" "$work/archive" "$work/apt-calls" "$work/get"
  mkdir -p "$work/root/sources" "$work/cache" "$work/links" "$work/vendor"
  write_lock 1.0-1 "$work/get"
  unset SONAVI_SOURCES
}
in_cache() {  # FILE...: in the cache's complete folder of demo 1.0-1
  mkdir -p "$work/cache/downloads/demo/1.0-1"
  touch "$work/cache/downloads/demo/1.0-1/.complete"
  for f; do cp "$files/$f" "$work/cache/downloads/demo/1.0-1/"; done
}
cache_state() { (cd "$work/cache" && find . -printf '%p %s %T@\n' | sort && find . -type f -exec sha256sum {} + | sort); }

get() {  # FAKE_APT mode; sets out and rc
  rc=0
  out=$(FAKE_APT=$1 "$tools/sourcelock.py" get --lock "$work/get/sources.lock" --root "$work/root" --cache "$work/cache" \
    --links "$work/links" 2>&1) || rc=$?
}

failed=0
fail() { echo "FAIL: $*"; failed=1; }

# --- stops: one line, the cache as it was, nothing left behind ----------------------
lock_unfetchable() { in_cache demo_1.0-1.dsc; write_lock 2.0-1 "$work/get"; cp "$files/extra-2.tar.xz" "$work/root/sources/"; }
bad_in_sources() { in_cache demo_1.0-1.dsc demo_1.0.orig.tar.gz demo_1.0-1.debian.tar.xz; echo changed >"$work/root/sources/demo_1.0-1.dsc"; }
bad_in_cache() { in_cache demo_1.0-1.dsc demo_1.0.orig.tar.gz demo_1.0-1.debian.tar.xz; echo changed >"$work/cache/downloads/demo/1.0-1/demo_1.0.orig.tar.gz"; }
served_changed() {
  cp "$files/extra-2.tar.xz" "$work/root/sources/"
  mkdir -p "$work/archive/demo=1.0-1" && cp "$files"/demo_* "$work/archive/demo=1.0-1/"
  echo changed >"$work/archive/demo=1.0-1/demo_1.0-1.debian.tar.xz"
}
served_without_file() {
  cp "$files/extra-2.tar.xz" "$work/root/sources/"
  mkdir -p "$work/archive/demo=1.0-1" && cp "$files/demo_1.0-1.dsc" "$files/demo_1.0.orig.tar.gz" "$work/archive/demo=1.0-1/"
}
no_tarball() { in_cache demo_1.0-1.dsc demo_1.0.orig.tar.gz demo_1.0-1.debian.tar.xz; }
# The lock's files as they must not be: each stops before anything is looked for.
stray_source() { printf '\nSource: stray\nVersion: 1\nChecksums-Sha256:\n %s 10 stray_1.dsc\n' $zero >>"$work/get/sources.lock"; }
no_here_document() { sed -i "/^: <<'LOCK'$/d; /^LOCK$/d" "$work/get/deps/demolib.sh"; }
two_here_documents() { printf ": <<'LOCK'\nSource: demo\nLOCK\n" >>"$work/get/deps/demolib.sh"; }
not_closed() { sed -i '/^LOCK$/d' "$work/get/deps/demolib.sh"; }
two_paragraphs() { sed -i 's/^LOCK$/\nSource: other\nLOCK/' "$work/get/deps/demolib.sh"; }
a_package() { sed -i 's/^Source: demo$/Package: demo/' "$work/get/deps/demolib.sh"; }

while IFS='|' read -r what setup apt pattern; do
  fresh
  $setup
  before=$(cache_state)
  get "$apt"
  pattern=${pattern//DIR/$work/get}
  if [ "$rc" -ne 1 ] || [ "$(wc -l <<<"$out")" -ne 1 ] || [[ "$out" != *"ERROR: $pattern"* ]]; then
    fail "$what: wanted one line with \"$pattern\", got (status $rc): $out"
  fi
  [ "$(cache_state)" = "$before" ] || fail "$what: the cache changed"
  [ -z "$(ls "$work/tmp")" ] || fail "$what: left $(ls "$work/tmp") behind"
  if [ "$apt" = loud ] && [ -e "$work/apt-calls" ]; then fail "$what: apt ran: $(cat "$work/apt-calls")"; fi
done <<'CASES'
a locked version apt cannot fetch|lock_unfetchable|404|demo 2.0-1 cannot be had: it is not at hand, and apt cannot fetch it (404 Not Found: the archive lists it but does not serve its files); put its files in sources/ (from the release's sources archive) or move the lock forward with scripts/update-lock
the same offline|lock_unfetchable|offline|demo 2.0-1 cannot be had: it is not at hand, and apt cannot fetch it (apt-get update failed (no network?))
the same, the archive out of reach|lock_unfetchable|unreachable|demo 2.0-1 cannot be had: it is not at hand, and apt cannot fetch it (apt-get update could not fetch http://archive.example/debian/dists/bookworm/InRelease: Could not resolve 'archive.example')
a file in sources/ with another SHA-256|bad_in_sources|loud|demo 1.0-1: sources/ holds a demo_1.0-1.dsc whose SHA-256 is not the one DIR/deps/demolib.sh names; replace it
a file in the cache with another SHA-256|bad_in_cache|loud|demo 1.0-1: the cache holds a demo_1.0.orig.tar.gz whose SHA-256 is not the one
the archive serves a file with another SHA-256|served_changed|serve|demo 1.0-1 cannot be had: it is not at hand, and apt cannot fetch it (the archive serves a demo_1.0-1.debian.tar.xz whose SHA-256 is not the locked one)
the archive serves the source without a locked file|served_without_file|serve|demo 1.0-1 cannot be had: it is not at hand, and apt cannot fetch it (demo_1.0-1.debian.tar.xz missing from what apt fetched: the archive's demo 1.0-1 is made of other files than DIR/deps/demolib.sh names)
a tarball not at hand|no_tarball|loud|extra 2 cannot be had: extra-2.tar.xz is in none of sources/ or the cache; put it in sources/ (from the release's sources archive, or: the test)
a source in sources.lock|stray_source|loud|DIR/sources.lock: stray: a source is locked in its dependency's file now: write windows/deps/NAME.sh with its paragraph first
a dependency file without its here-document|no_here_document|loud|DIR/deps/demolib.sh: has 0 LOCK here-documents (: <<'LOCK' ... LOCK), not the one that locks its source
a dependency file with two|two_here_documents|loud|DIR/deps/demolib.sh: has 2 LOCK here-documents (: <<'LOCK' ... LOCK), not the one that locks its source
a here-document not closed|not_closed|loud|DIR/deps/demolib.sh: its LOCK here-document (: <<'LOCK' ... LOCK) is not closed by a line LOCK
a here-document of two paragraphs|two_paragraphs|loud|DIR/deps/demolib.sh: its LOCK here-document holds 2 paragraphs, not one
a here-document that locks a toolchain package|a_package|loud|DIR/deps/demolib.sh: its LOCK here-document locks a Source or a Tarball, not a Package (the toolchain's are in windows/sources.lock)
CASES

# --- files at hand, wherever they lie, without apt ------------------------------------
extra_row=$'extralib\ttarball\t'"$work/vendor/extra-2.tar.xz"$'\textra-2.tar.xz sha256:'"$(sha256sum <"$files/extra-2.tar.xz" | cut -c1-64)"

fresh
cp "$files"/demo_* "$work/root/sources/"
cp "$files/extra-2.tar.xz" "$work/vendor/"
export SONAVI_SOURCES=$work/vendor
get loud
[ "$rc" -eq 0 ] && [ "$out" = $'demolib\tdebian\t'"$work/root/sources/demo_1.0-1.dsc"$'\tdemo_1.0-1\n'"$extra_row" ] ||
  fail "all files in sources/ and SONAVI_SOURCES: got (status $rc): $out"
[ ! -e "$work/apt-calls" ] || fail "files at hand, but apt ran: $(cat "$work/apt-calls")"

# Kept in the cache: a later run without those folders (CI started elsewhere)
# finds every file there, still without apt.
rm -f "$work/root/sources"/* "$work/vendor"/*
unset SONAVI_SOURCES
get loud
kept=$work/cache/downloads
[ "$rc" -eq 0 ] && [ "$out" = $'demolib\tdebian\t'"$kept/demo/1.0-1/demo_1.0-1.dsc"$'\tdemo_1.0-1\nextralib\ttarball\t'"$kept/extra/2/extra-2.tar.xz"$'\textra-2.tar.xz sha256:'"$(sha256sum <"$files/extra-2.tar.xz" | cut -c1-64)" ] ||
  fail "the files should have been kept in the cache, got (status $rc): $out"
[ ! -e "$work/apt-calls" ] || fail "files kept in the cache, but apt ran: $(cat "$work/apt-calls")"

# Spread over the three places, the same file in two: sources/ wins, and the
# package's files are linked side by side for dpkg-source.
fresh
in_cache demo_1.0-1.dsc demo_1.0-1.debian.tar.xz
cp "$files/demo_1.0-1.dsc" "$work/root/sources/"
cp "$files/demo_1.0.orig.tar.gz" "$files/extra-2.tar.xz" "$work/vendor/"
export SONAVI_SOURCES=$work/vendor
get loud
[ "$rc" -eq 0 ] && [ "$out" = $'demolib\tdebian\t'"$work/links/demo/demo_1.0-1.dsc"$'\tdemo_1.0-1\n'"$extra_row" ] ||
  fail "files in three places: got (status $rc): $out"
for pair in "demo_1.0-1.dsc $work/root/sources" "demo_1.0.orig.tar.gz $work/vendor" \
            "demo_1.0-1.debian.tar.xz $work/cache/downloads/demo/1.0-1"; do
  read -r f dir <<<"$pair"
  [ "$(readlink "$work/links/demo/$f")" = "$dir/$f" ] || fail "$f should come from $dir, links to $(readlink "$work/links/demo/$f")"
done
[ ! -e "$work/apt-calls" ] || fail "files at hand, but apt ran: $(cat "$work/apt-calls")"

# Missing: fetched, checked, and then in the cache.
fresh
cp "$files/extra-2.tar.xz" "$work/root/sources/"
mkdir -p "$work/archive/demo=1.0-1" && cp "$files"/demo_* "$work/archive/demo=1.0-1/"
get serve
fetched=$work/cache/downloads/demo/1.0-1
[ "$rc" -eq 0 ] && [[ "$out" == *"fetched demo 1.0-1 with apt into the cache"* ]] &&
  [[ "$out" == *$'demolib\tdebian\t'"$fetched/demo_1.0-1.dsc"$'\tdemo_1.0-1'* ]] ||
  fail "a missing package should be fetched into the cache, got (status $rc): $out"
for f in demo_1.0-1.dsc demo_1.0.orig.tar.gz demo_1.0-1.debian.tar.xz .complete; do
  [ -f "$fetched/$f" ] || fail "the fetched $f is not in the cache"
done
cmp -s "$fetched/demo_1.0-1.dsc" "$files/demo_1.0-1.dsc" || fail "the cache holds another demo_1.0-1.dsc"

# From a file: archive, which apt links to: the cache holds the files
# themselves, which a root that sees no such path reads too; also where an
# earlier fetch left links there, complete, to an archive that is gone.
for stale in none links; do
  fresh
  cp "$files/extra-2.tar.xz" "$work/root/sources/"
  if [ "$stale" = links ]; then
    mkdir -p "$fetched"
    for f in demo_1.0-1.dsc demo_1.0.orig.tar.gz demo_1.0-1.debian.tar.xz; do ln -s "$work/gone/$f" "$fetched/$f"; done
    touch "$fetched/.complete"
  fi
  mkdir -p "$work/archive/demo=1.0-1" && cp "$files"/demo_* "$work/archive/demo=1.0-1/"
  get serve-links
  [ "$rc" -eq 0 ] || fail "($stale left) a package that apt links to should be fetched, got (status $rc): $out"
  rm -rf "$work/archive"
  for f in demo_1.0-1.dsc demo_1.0.orig.tar.gz demo_1.0-1.debian.tar.xz; do
    [ -f "$fetched/$f" ] && [ ! -L "$fetched/$f" ] && cmp -s "$fetched/$f" "$files/$f" ||
      fail "($stale left) the $f fetched from a file: archive is not the file itself in the cache"
  done
  [ -f "$fetched/.complete" ] || fail "($stale left) the fetched folder is not marked complete"
done

# --- the private deb-src list: debianarchive.py's paragraphs of the release (its
# own check, debian_archive.sh, reads hosts' apt set-ups) ------------------
# Each case: "CASE name|RELEASE|HOST (the host's archive or
# none)|SONAVI_DEBIAN_MIRROR", then the list wanted, or the line that stops it.
apt_list() {  # apt_list RELEASE HOST
  /usr/bin/python3 -B -c 'import sys
sys.path.insert(0, sys.argv[1])
from winbuild import archive, fetching
from winbuild.errors import Stop
release, host = sys.argv[2:]
main = ("http://mirror.example/debian/", [("Architectures", "amd64"), ("Signed-By", "/k.gpg"), ("Check-Valid-Until", "no")])
archive.host_archives = lambda types: (main, None, None) if host == "host" else (None, None, "it names no archive")
try:
    apt = fetching.source_apt(release)
except Stop as e:
    print(e)
else:
    with open(apt.sources_file()) as f:
        print(f.read(), end="")
    apt.close()' "$tools/.." "$@"
}
check_apt_lists() {
  local name="" release host mirror want="" line got
  finish() {
    [ -n "$name" ] || return 0
    got=$(SONAVI_DEBIAN_MIRROR=$mirror apt_list "$release" "$host")
    [ "$got" = "$want" ] || fail "the private apt list, $name: got
$got
wanted
$want"
  }
  while IFS= read -r line; do
    case $line in
      "CASE "*) finish; IFS='|' read -r name release host mirror <<<"${line#CASE }"; want="" ;;
      *) want+=${want:+$'\n'}$line ;;
    esac
  done
  finish
}
check_apt_lists <<'CASES'
CASE Debian 12's sources: the host's options all kept|bookworm|host|
Types: deb-src
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main
Architectures: amd64
Signed-By: /k.gpg
Check-Valid-Until: no

Types: deb-src
URIs: http://mirror.example/debian-security/
Suites: bookworm-security
Components: main
Architectures: amd64
Signed-By: /k.gpg
Check-Valid-Until: no
CASE Debian 13's sources, from the same archive|trixie|host|
Types: deb-src
URIs: http://mirror.example/debian/
Suites: trixie trixie-updates
Components: main
Architectures: amd64
Signed-By: /k.gpg
Check-Valid-Until: no

Types: deb-src
URIs: http://mirror.example/debian-security/
Suites: trixie-security
Components: main
Architectures: amd64
Signed-By: /k.gpg
Check-Valid-Until: no
CASE SONAVI_DEBIAN_MIRROR|bookworm|none|http://snapshot.example/debian http://snapshot.example/debian-security
Types: deb-src
URIs: http://snapshot.example/debian
Suites: bookworm bookworm-updates
Components: main

Types: deb-src
URIs: http://snapshot.example/debian-security
Suites: bookworm-security
Components: main
CASE no Debian archive|bookworm|none|
this machine's apt set-up names no Debian archive to fetch sources from (it names no archive); name Debian's archive in SONAVI_DEBIAN_MIRROR ("URI [SECURITY_URI]")
CASES

# --- the toolchain ----------------------------------------------------------------------
while IFS='|' read -r installed want_rc pattern; do
  rc=0
  out=$(FAKE_DPKG=$installed "$tools/sourcelock.py" toolchain --lock "$work/get/sources.lock" 2>&1) || rc=$?
  if [ "$rc" -ne "$want_rc" ] || { [ -n "$pattern" ] && { [ "$(wc -l <<<"$out")" -ne 1 ] || [[ "$out" != *"$pattern"* ]]; }; } ||
     { [ -z "$pattern" ] && [ -n "$out" ]; }; then
    fail "toolchain at '$installed': wanted status $want_rc and \"$pattern\", got (status $rc): $out"
  fi
done <<'CASES'
3|0|
4|1|fake-toolchain 4 (locked: 3); install the locked versions (apt-get install fake-toolchain=3
|1|fake-toolchain not installed (locked: 3)
CASES

# --- update-lock: in Debian 12, 1.0.3 listed but not served, 1.0.2 served; in
# Debian 13, 1.1, served only later -------------------------------------------------------
native() {  # PACKAGE VERSION VERSION:CVE:SUITE...: a native source package in
  # $work/build, its changelog those entries (newest first) up to VERSION
  local pkg=$1 v=$2 src=$work/build/$1-$2 entry
  shift 2
  mkdir -p "$src/debian/source"
  echo "3.0 (native)" >"$src/debian/source/format"
  printf 'Source: %s\nMaintainer: Test <test@example.org>\n\nPackage: %s\nArchitecture: all\nDescription: test\n test\n' \
    "$pkg" "$pkg" >"$src/debian/control"
  for entry; do
    IFS=: read -r ev cve suite <<<"$entry"
    dpkg --compare-versions "$ev" le "$v" || continue
    printf '%s (%s) %s; urgency=medium\n\n  * Fix %s.\n\n -- Test <test@example.org>  Mon, 01 Jan 2024 00:00:00 +0000\n\n' \
      "$pkg" "$ev" "$suite" "$cve"
  done >"$src/debian/changelog"
  (cd "$work/build" && dpkg-source -b "$pkg-$v" >/dev/null 2>&1) || fail "dpkg-source could not build $pkg $v"
}
demo_changes=(1.1:CVE-2025-0011:trixie 1.0.2:CVE-2024-0002:bookworm 1.0.1:CVE-2024-0001:bookworm)
native demo 1.0.2 "${demo_changes[@]}"
native demo 1.1 "${demo_changes[@]}"
mkdir -p "$work/archive/demo=1.0.2" && cp "$work/build"/demo_1.0.2.* "$work/archive/demo=1.0.2/"
{
  printf 'Package: demo\nVersion: 1.0.3\nChecksums-Sha256:\n %s 10 demo_1.0.3.dsc\n\n' $zero
  printf 'Package: demo\nVersion: 1.0.2\nChecksums-Sha256:\n'
  sum "$work/build/demo_1.0.2.dsc"; sum "$work/build/demo_1.0.2.tar.xz"
  printf '\nPackage: demo\nVersion: 1.0.1\nChecksums-Sha256:\n %s 10 demo_1.0.1.dsc\n' $zero
} >"$work/showsrc.bookworm.demo"
{
  printf 'Package: demo\nVersion: 1.1\nChecksums-Sha256:\n'
  sum "$work/build/demo_1.1.dsc"; sum "$work/build/demo_1.1.tar.xz"
} >"$work/showsrc.trixie.demo"
# The compiler depends on a runtime built from its source package, pinned
# once the lock has a paragraph for it, and on a C library of the base
# system, which is never pinned.
show() {  # show PACKAGE SOURCE DEPENDS
  for arch in amd64 arm64; do
    printf 'Package: %s\nSource: %s\nVersion: 3\nArchitecture: %s\nDepends: %s\nSize: 1%s\nSHA256: %s\nFilename: pool/main/f/%s/%s_3_%s.deb\n\n' \
      "$1" "$2" $arch "$3" ${#arch} "$(printf '%s' "$1$arch" | sha256sum | cut -c1-64)" "$2" "$1" $arch
  done >"$work/show.bookworm.$1"
}
show fake-toolchain fake-toolchain "fake-runtime (= 3), libc-fake (>= 2)"
show fake-runtime fake-toolchain "libc-fake"
show libc-fake libc-fake ""
# A lock written before sources named their release: Debian 12's.
write_update_lock() {  # DIR
  mkdir -p "$1"
  printf '# a test lock\n\nPackage: fake-toolchain\nVersion: 3\nWhy: a test compiler\n\nPackage: fake-runtime\nWhy: a test runtime\n' \
    >"$1/sources.lock"
  printf 'Source: demo\nVersion: 1.0.1\nChecksums-Sha256:\n %s 10 demo_1.0.1.dsc\n' $zero | dep_file "$1" demolib
}
write_update_lock "$work/update"
echo fake-toolchain >"$work/toolchain.txt"
rm -rf "$work/cache" && mkdir -p "$work/cache"

# update --check: 0 when it checked, whatever it found; 3 and why when it
# could not; from sourcelock.py in the root, and from scripts/update-lock
# around it (here a copy whose windows/build.sh runs the command at once, or
# fails as a root that cannot be made does). Each case: WHAT|FAKE_APT|the
# root fails|status|stdout (\n between).
tree=$work/tree
mkdir -p "$tree/scripts" "$tree/windows"
cp "$tools/../../scripts/update-lock" "$tree/scripts/"
ln -s "$tools" "$tree/windows/sources"
ln -s "$tools/../winbuild" "$tree/windows/winbuild"
cat >"$tree/windows/build.sh" <<'EOF'
#!/bin/bash
if [ -n "$FAKE_ROOT_FAILS" ]; then
  echo "[build-windows 10:00:00] ERROR: mmdebstrap could not make the Debian bookworm root; it said: cannot find package apt" >&2
  exit 1
fi
exec "${@:2}"
EOF
chmod +x "$tree/windows/build.sh"
write_update_lock "$tree/windows"
while IFS='|' read -r what apt root_fails want_rc want; do
  want=${want//\\n/$'\n'}
  if [ -z "$root_fails" ]; then
    rc=0
    out=$(FAKE_APT=$apt FAKE_DPKG=4 "$tools/sourcelock.py" update --check --lock "$work/update/sources.lock" 2>&1) || rc=$?
    [ "$rc" = "$want_rc" ] && [ "$out" = "$want" ] || fail "update --check, $what: wanted (status $want_rc)
$want
got (status $rc)
$out"
  fi
  rc=0
  out=$(FAKE_APT=$apt FAKE_ROOT_FAILS=$root_fails "$tree/scripts/update-lock" --check 2>/dev/null) || rc=$?
  [ "$rc" = "$want_rc" ] && [ "$out" = "$want" ] || fail "scripts/update-lock --check, $what: wanted (status $want_rc)
$want
got (status $rc)
$out"
done <<'CASES'
newer versions served and not|serve||0|update-lock: the Debian sources against what Debian's stable releases list (scripts/update-lock moves each to the newest that is served):\n  demo: 1.0.1 (Debian 12) locked; newer and served: 1.0.2 (Debian 12); listed but not served: 1.1 (Debian 13), 1.0.3 (Debian 12)
offline, apt saying nothing of why|offline||3|update-lock: could not check the Debian sources: apt-get update failed (no network?)
the archive out of reach|unreachable||3|update-lock: could not check the Debian sources: apt-get update could not fetch http://archive.example/debian/dists/bookworm/InRelease: Could not resolve 'archive.example'
the root cannot be made|loud|yes|3|update-lock: could not check (mmdebstrap could not make the Debian bookworm root; it said: cannot find package apt); the lock stays as it is
CASES
write_update_lock "$work/update-want"
diff -r "$work/update-want" "$work/update" >/dev/null || fail "update --check changed the lock"
diff -r "$work/update-want" "$tree/windows" -x sources -x winbuild -x build.sh >/dev/null || fail "scripts/update-lock --check changed the lock"

# The toolchain stays: it is the build root's, whatever this machine has.
out=$(FAKE_APT=serve FAKE_DPKG=4 "$tools/sourcelock.py" update --lock "$work/update/sources.lock" --toolchain "$work/toolchain.txt" --cache "$work/cache" 2>&1) ||
  fail "update failed: $out"
[[ "$out" == *"demo 1.1 (Debian 13) is listed but cannot be fetched: 404 Not Found"*"; passed over"* &&
   "$out" == *"demo 1.0.3 (Debian 12) is listed but cannot be fetched: 404 Not Found"*"; passed over"* ]] ||
  fail "update should pass over 1.1 and 1.0.3: $out"
grep -qx '  demo: 1.0.1 -> 1.0.2: CVE-2024-0002' <<<"$out" || fail "update should name CVE-2024-0002 alone: $out"
grep -qx "  fake-toolchain: 3 (the build root's toolchain: moved by hand; the SHA-256 of its .deb for amd64, arm64 written)" <<<"$out" ||
  fail "update should leave the toolchain at 3, pinning its .debs: $out"
grep -qx "  fake-runtime: 3 (the build root's toolchain: the version apt installs with the toolchain; was not locked; the SHA-256 of its .deb for amd64, arm64 written)" <<<"$out" ||
  fail "update should pin the runtime that the compiler brings in: $out"
grep -rq "libc-fake" "$work/update" && fail "update should not pin the base system's C library"
pinned_toolchain() {  # [runtime]: the toolchain's paragraphs as update writes them
  printf 'Package: fake-toolchain\nVersion: 3\nWhy: a test compiler\nChecksums-Sha256:\n'
  for arch in amd64 arm64; do
    printf ' %s 15 fake-toolchain_3_%s.deb\n' "$(printf '%s' fake-toolchain$arch | sha256sum | cut -c1-64)" $arch
  done
  [ "${1:-}" = runtime ] || return 0
  printf '\nPackage: fake-runtime\nVersion: 3\nWhy: a test runtime\nChecksums-Sha256:\n'
  for arch in amd64 arm64; do
    printf ' %s 15 fake-runtime_3_%s.deb\n' "$(printf '%s' fake-runtime$arch | sha256sum | cut -c1-64)" $arch
  done
}
{ printf '# a test lock\n\n'; pinned_toolchain runtime; } >"$work/update-want/sources.lock"
{
  printf 'Source: demo\nVersion: 1.0.2\nRelease: bookworm\nChecksums-Sha256:\n'
  sum "$work/build/demo_1.0.2.dsc"; sum "$work/build/demo_1.0.2.tar.xz"
} | dep_file "$work/update-want" demolib
diff -r "$work/update-want" "$work/update" >/dev/null ||
  fail "the lock update wrote: $(diff -r "$work/update-want" "$work/update")"
# The build root checks the .debs of this processor, and stops on one it has
# no SHA-256 for.
[ "$("$tools/sourcelock.py" toolchain-debs --arch arm64 --lock "$work/update/sources.lock")" = \
  "$(printf '%s' fake-toolchainarm64 | sha256sum | cut -c1-64)  fake-toolchain_3_arm64.deb
$(printf '%s' fake-runtimearm64 | sha256sum | cut -c1-64)  fake-runtime_3_arm64.deb" ] ||
  fail "toolchain-debs for arm64: $("$tools/sourcelock.py" toolchain-debs --arch arm64 --lock "$work/update/sources.lock" 2>&1)"
out=$("$tools/sourcelock.py" toolchain-debs --arch s390x --lock "$work/update/sources.lock" 2>&1) &&
  fail "toolchain-debs for s390x should stop"
[[ "$out" == *"fake-toolchain 3: windows/sources.lock names no SHA-256 of its .deb for s390x; run scripts/update-lock" ]] ||
  fail "toolchain-debs for s390x: $out"
[ -f "$work/cache/downloads/demo/1.0.2/.complete" ] || fail "update should leave demo 1.0.2 in the cache"

# Named entries move alone: a second source, other, with 2.0 served; demo
# locked at 1.0.1 (1.0.2 served) or at 1.0.2 (nothing newer served), each in
# its dependency file. The paragraphs are as no update writes them (no
# Release), so one rewritten shows in its file.
native other 2.0 2.0:CVE-2025-0200:bookworm 1.0:CVE-2024-0100:bookworm
mkdir -p "$work/archive/other=2.0" && cp "$work/build"/other_2.0.* "$work/archive/other=2.0/"
{
  printf 'Package: other\nVersion: 2.0\nChecksums-Sha256:\n'
  sum "$work/build/other_2.0.dsc"; sum "$work/build/other_2.0.tar.xz"
} >"$work/showsrc.bookworm.other"
names_lock() {  # DIR DEMO OTHER TOOLCHAIN [stray]: DEMO 1.0.1, 1.0.2 or
  # 1.0.2-written (as update writes it); OTHER new (a name alone), 1.0 or 2.0
  # (as update writes it); TOOLCHAIN plain, pinned or nowhy (no Why); stray, a
  # source in sources.lock
  rm -rf "$1" && mkdir -p "$1"
  {
    printf '# a test lock\n\n'
    case $4 in
      pinned) pinned_toolchain ;;
      nowhy) printf 'Package: fake-toolchain\nVersion: 3\n' ;;
      *) printf 'Package: fake-toolchain\nVersion: 3\nWhy: a test compiler\n' ;;
    esac
    [ "${5:-}" != stray ] || printf '\nSource: stray\nVersion: 1\nChecksums-Sha256:\n %s 10 stray_1.dsc\n' $zero
  } >"$1/sources.lock"
  {
    printf 'Source: demo\nVersion: %s\n' "${2%-written}"
    [ "$2" != 1.0.2-written ] || printf 'Release: bookworm\n'
    printf 'Checksums-Sha256:\n'
    case $2 in
      1.0.2*) sum "$work/build/demo_1.0.2.dsc"; sum "$work/build/demo_1.0.2.tar.xz" ;;
      *) printf ' %s 10 demo_%s.dsc\n' $zero "$2" ;;
    esac
  } | dep_file "$1" demolib
  case $3 in
    new) printf 'Source: other\n' ;;
    2.0) printf 'Source: other\nVersion: 2.0\nRelease: bookworm\nChecksums-Sha256:\n'
      sum "$work/build/other_2.0.dsc"; sum "$work/build/other_2.0.tar.xz" ;;
    *) printf 'Source: other\nVersion: 1.0\nChecksums-Sha256:\n %s 10 other_1.0.dsc\n' $zero ;;
  esac | dep_file "$1" otherlib
  { printf 'Tarball: extra\nVersion: 2\nOrigin: the test\nChecksums-Sha256:\n'; sum "$files/extra-2.tar.xz"; } |
    dep_file "$1" extralib
}
# Each case: NAMES|the lock before|status|the lock after|the files that
# changed|the lines printed (\n between; DIR the lock's folder).
while IFS='|' read -r names before want_rc after want_changed want; do
  names_lock "$work/names-before" $before
  cp -a "$work/names-before" "$work/names"
  rc=0
  # shellcheck disable=SC2086 # NAMES are words
  out=$(FAKE_APT=serve "$tools/sourcelock.py" update --lock "$work/names/sources.lock" --toolchain "$work/toolchain.txt" \
    --cache "$work/cache" $names 2>&1) || rc=$?
  want=${want//DIR/$work/names}
  [ "$rc" = "$want_rc" ] && [ "$out" = "${want//\\n/$'\n'}" ] ||
    fail "update $names: wanted (status $want_rc)
${want//\\n/$'\n'}
got (status $rc)
$out"
  # Byte for byte: every file of the lock as the case wants it, and only
  # those named changed.
  names_lock "$work/names-after" $after
  diff -r "$work/names-after" "$work/names" >/dev/null ||
    fail "update $names: the lock should be names_lock $after: $(diff -r "$work/names-after" "$work/names")"
  changed=$(cd "$work/names-before" && find . -type f | sort | while read -r f; do
    cmp -s "$f" "$work/names/$f" || printf '%s ' "${f#./}"; done)
  [ "${changed% }" = "$want_changed" ] || fail "update $names: changed \"${changed% }\", not \"$want_changed\""
  rm -rf "$work/names"
done <<'CASES'
other|1.0.1 1.0 plain|0|1.0.1 2.0 plain|deps/otherlib.sh|update-lock: DIR/deps/otherlib.sh written; old -> new version and the CVE ids Debian's changelogs name between them:\n  other: 1.0 -> 2.0: CVE-2025-0200
demo|1.0.1 1.0 plain|0|1.0.2-written 1.0 plain|deps/demolib.sh|update-lock: demo 1.1 (Debian 13) is listed but cannot be fetched: 404 Not Found: the archive lists it but does not serve its files; passed over\nupdate-lock: demo 1.0.3 (Debian 12) is listed but cannot be fetched: 404 Not Found: the archive lists it but does not serve its files; passed over\nupdate-lock: DIR/deps/demolib.sh written; old -> new version and the CVE ids Debian's changelogs name between them:\n  demo: 1.0.1 -> 1.0.2: CVE-2024-0002
demo|1.0.2 1.0 plain|0|1.0.2 1.0 plain||update-lock: the lock stays as it is:\n  demo: 1.0.2 (Debian 12), not moved: nothing newer is served (1.1 (Debian 13): 404 Not Found: the archive lists it but does not serve its files; 1.0.3 (Debian 12): 404 Not Found: the archive lists it but does not serve its files)
otherlib|1.0.1 1.0 plain|0|1.0.1 2.0 plain|deps/otherlib.sh|update-lock: DIR/deps/otherlib.sh written; old -> new version and the CVE ids Debian's changelogs name between them:\n  other: 1.0 -> 2.0: CVE-2025-0200
other nosuch|1.0.1 1.0 plain|2|1.0.1 1.0 plain||update-lock: DIR/sources.lock and DIR/deps/*.sh have no entry named nosuch; they name the sources demo (demolib), other (otherlib); the tarball extra (extralib); the toolchain's packages fake-toolchain; a new source needs its file, windows/deps/NAME.sh, first
extra|1.0.1 1.0 plain|0|1.0.1 1.0 plain||update-lock: the lock stays as it is:\n  extra: 2 (a tarball: moved by hand, see its Origin)
fake-toolchain|1.0.1 1.0 plain|0|1.0.1 1.0 pinned|sources.lock|update-lock: DIR/sources.lock written; old -> new version and the CVE ids Debian's changelogs name between them:\n  fake-toolchain: 3 (the build root's toolchain: moved by hand; the SHA-256 of its .deb for amd64, arm64 written)\n  not pinned, at what the archive serves (each build records them in build-windows/build-root.buildinfo): fake-runtime
fake-toolchain|1.0.1 1.0 nowhy|1|1.0.1 1.0 nowhy||update-lock: windows/sources.lock has no paragraph with a Why for fake-toolchain, which the toolchain (windows/packages-toolchain.txt) is made of: add one (Package: NAME, Why: what of the executable it shapes), then run scripts/update-lock again
other|1.0.1 new plain|0|1.0.1 2.0 plain|deps/otherlib.sh|update-lock: DIR/deps/otherlib.sh written; old -> new version and the CVE ids Debian's changelogs name between them:\n  other: 2.0 (new)
stray|1.0.1 1.0 plain stray|1|1.0.1 1.0 plain stray||update-lock: DIR/sources.lock: stray: a source is locked in its dependency's file now: write windows/deps/NAME.sh with its paragraph first
CASES
# Lists that cannot be read: apt's reason, and the lock as it was.
names_lock "$work/names-before" 1.0.1 1.0 plain
cp -a "$work/names-before" "$work/names"
rc=0
out=$(FAKE_APT=unreachable "$tools/sourcelock.py" update --lock "$work/names/sources.lock" --toolchain "$work/toolchain.txt" \
  --cache "$work/cache" other 2>&1) || rc=$?
[ "$rc" = 1 ] && [ "$out" = "update-lock: apt-get update could not fetch http://archive.example/debian/dists/bookworm/InRelease: Could not resolve 'archive.example'; the lock stays as it is" ] ||
  fail "update other, the archive out of reach: wanted apt's reason and status 1, got (status $rc): $out"
diff -r "$work/names-before" "$work/names" >/dev/null || fail "update other, the archive out of reach: the lock changed"
rm -rf "$work/names"

# The script stops on an unknown name before it makes its root.
rc=0
out=$(FAKE_APT=loud "$tools/../../scripts/update-lock" --check nosuch 2>&1) || rc=$?
[ "$rc" = 2 ] && [ "$(wc -l <<<"$out")" = 1 ] && [[ "$out" == "update-lock: windows/sources.lock and windows/deps/*.sh have no entry named nosuch; they name the sources "* ]] ||
  fail "scripts/update-lock --check nosuch: wanted one line and status 2, got (status $rc): $out"

# Once Debian 13 serves 1.1, the source moves there.
mkdir -p "$work/archive/demo=1.1" && cp "$work/build"/demo_1.1.* "$work/archive/demo=1.1/"
out=$(FAKE_APT=serve "$tools/sourcelock.py" update --lock "$work/update/sources.lock" --toolchain "$work/toolchain.txt" --cache "$work/cache" 2>&1) ||
  fail "update failed: $out"
grep -qx '  demo: 1.0.2 -> 1.1: CVE-2025-0011' <<<"$out" || fail "update should move to 1.1, naming CVE-2025-0011: $out"
grep -qx 'Release: trixie' "$work/update/deps/demolib.sh" ||
  fail "the lock should name Debian 13 for 1.1: $(cat "$work/update/deps/demolib.sh")"

# --- the sources archive ---------------------------------------------------------------------
repo=$work/repo
mkdir -p "$repo/windows" "$repo/scripts"
write_lock 1.0-1 "$repo/windows"
printf 'readme\n' >"$repo/README"
printf '#!/bin/sh\n' >"$repo/scripts/run" && chmod 755 "$repo/scripts/run"
export GIT_AUTHOR_DATE="2024-01-02T03:04:05Z" GIT_COMMITTER_DATE="2024-01-02T03:04:05Z"
git -C "$repo" init -q && git -C "$repo" add -A &&
  git -C "$repo" -c user.name=t -c user.email=t@example.org commit -q -m one
commit=$(git -C "$repo" rev-parse HEAD)
rm -rf "$work/cache" && mkdir -p "$work/cache" && in_cache demo_1.0-1.dsc demo_1.0.orig.tar.gz demo_1.0-1.debian.tar.xz
mkdir -p "$repo/sources" && cp "$files/extra-2.tar.xz" "$repo/sources/"
export SONAVI_WIN_CACHE=$work/cache
unset SONAVI_SOURCES
printf 'Installed-Build-Depends:\n cmake (= 3.25.1-1),\n libssl3 (= 3.0.22-1~deb12u2)\n' >"$work/root.buildinfo"
"$tools/sourcesarchive.py" make --top "$repo" --version v1.0.0 --out "$work/a.tar" --buildinfo "$work/root.buildinfo" ||
  fail "the sources archive could not be made"
sleep 1
"$tools/sourcesarchive.py" make --top "$repo" --version v1.0.0 --out "$work/b.tar" --buildinfo "$work/root.buildinfo" ||
  fail "the sources archive could not be made again"
cmp -s "$work/a.tar" "$work/b.tar" || fail "the sources archive differs when made twice"
/usr/bin/python3 - "$work/a.tar" "$commit" <<'EOF' || fail "the sources archive is not as it should be"
import sys, tarfile
path, commit = sys.argv[1:]
top = "Sonavi-Voreinstellungen-v1.0.0"
want = {
    top: 0o755, f"{top}/README": 0o644, f"{top}/VERSION": 0o644, f"{top}/build-root.buildinfo": 0o644,
    f"{top}/scripts": 0o755,
    f"{top}/scripts/run": 0o755, f"{top}/sources": 0o755, f"{top}/windows": 0o755,
    f"{top}/windows/sources.lock": 0o644, f"{top}/windows/deps": 0o755,
    f"{top}/windows/deps/demolib.sh": 0o644, f"{top}/windows/deps/extralib.sh": 0o644,
    f"{top}/sources/demo_1.0-1.dsc": 0o644,
    f"{top}/sources/demo_1.0.orig.tar.gz": 0o644, f"{top}/sources/demo_1.0-1.debian.tar.xz": 0o644,
    f"{top}/sources/extra-2.tar.xz": 0o644,
}
with tarfile.open(path) as t:
    members = t.getmembers()
    names = [m.name for m in members]
    ok = names == sorted(want) and all(m.mode == want[m.name] for m in members)
    ok &= all((m.mtime, m.uid, m.gid, m.uname, m.gname) == (1704164645, 0, 0, "", "") for m in members)
    version = t.extractfile(f"{top}/VERSION").read().decode()
    ok &= version == f"Version: v1.0.0\nCommit: {commit}\nCommit-Time: 1704164645\n"
    ok &= t.extractfile(f"{top}/sources/extra-2.tar.xz").read() == b"extra 2\n"
    ok &= b"libssl3 (= 3.0.22-1~deb12u2)" in t.extractfile(f"{top}/build-root.buildinfo").read()
if not ok:
    sys.exit("\n".join(f"{oct(m.mode)} {m.mtime} {m.uid}/{m.gid} {m.name}" for m in members) + "\n" + version)
EOF
"$tools/sourcesarchive.py" check --top "$repo" --version v1.0.0 "$work/a.tar" --buildinfo "$work/root.buildinfo" >/dev/null ||
  fail "check rejects a good sources archive"
# The record is the build's: another root's is named.
printf 'Installed-Build-Depends:\n cmake (= 3.25.1-1),\n libssl3 (= 3.0.22-1~deb12u3)\n' >"$work/other.buildinfo"
out=$("$tools/sourcesarchive.py" check --top "$repo" --version v1.0.0 "$work/a.tar" --buildinfo "$work/other.buildinfo") &&
  fail "check passed an archive with another root's record"
[[ "$out" == *"its build-root.buildinfo is another, not the build's $work/other.buildinfo" ]] ||
  fail "check should name build-root.buildinfo: $out"
# Unpacked, without git, the version comes from its VERSION file.
mkdir -p "$work/unpacked" && tar -xf "$work/a.tar" -C "$work/unpacked"
mkdir -p "$work/unpacked/Sonavi-Voreinstellungen-v1.0.0/scripts/lib" && cp "$version_helper" "$work/unpacked/Sonavi-Voreinstellungen-v1.0.0/scripts/lib/"
[ "$("$work/unpacked/Sonavi-Voreinstellungen-v1.0.0/scripts/lib/version")" = v1.0.0 ] &&
  [ "$("$work/unpacked/Sonavi-Voreinstellungen-v1.0.0/scripts/lib/version" --time)" = 1704164645 ] ||
  fail "scripts/lib/version does not read VERSION in an unpacked sources archive"
# A commit later, the archive no longer matches HEAD.
printf 'readme, changed\n' >"$repo/README"
git -C "$repo" -c user.name=t -c user.email=t@example.org commit -q -am two
out=$("$tools/sourcesarchive.py" check --top "$repo" --version v1.0.0 "$work/a.tar") && fail "check passed an archive of another commit"
[[ "$out" == *"its VERSION does not name v1.0.0"* && "$out" == *"README differs from HEAD's tree"* ]] ||
  fail "check should name VERSION and README: $out"

# --- the package's layers (windows/winbuild/__init__.py's LAYERS, lowest
# first): each module, imported alone, brings in none after it, and every one
# is known by its own name ---------------------------------------------------
for layer in $(/usr/bin/python3 -B -c 'import sys; sys.path.insert(0, sys.argv[1]); import winbuild; print(*winbuild.LAYERS)' "$tools/.."); do
  out=$(/usr/bin/python3 -B -c 'import importlib, sys
sys.path.insert(0, sys.argv[1])
import winbuild
layer = sys.argv[2]
importlib.import_module("winbuild." + layer)
above = winbuild.LAYERS[winbuild.LAYERS.index(layer) + 1:]
higher = [m for m in above if "winbuild." + m in sys.modules]
aliased = [k for k, m in sys.modules.items() if (k.startswith("winbuild") or getattr(m, "__name__", "").startswith("winbuild"))
           and k != getattr(m, "__name__", None)]
print(" ".join(higher + aliased))' "$tools/.." "$layer" 2>&1) || fail "winbuild.$layer cannot be imported: $out"
  [ -z "$out" ] || fail "winbuild.$layer brings in a module of a higher layer, or one under another name: $out"
done

# --- no release from a work tree that differs from HEAD ---------------------------------------
project=$(cd "$tools/../.." && pwd)
if [ -d "$project/.git" ]; then
  git clone -q "$project" "$work/clone"
  for change in "edit README.md" "add a new file"; do
    git -C "$work/clone" checkout -q -- . && git -C "$work/clone" clean -qfd
    case $change in
      edit*) echo changed >>"$work/clone/README.md"; name=README.md ;;
      add*) echo new >"$work/clone/src/new.cpp"; name=src/new.cpp ;;
    esac
    rc=0
    # Without the fakes: nothing but git may run before it stops.
    out=$(env PATH=/usr/bin:/bin /usr/bin/python3 "$work/clone/scripts/release" 2>&1) || rc=$?
    [ "$rc" -eq 1 ] && [ "$out" = "release: the work tree differs from HEAD ($name): commit it, or stash it and build again" ] ||
      fail "release after I $change: wanted one line naming $name, got (status $rc): $out"
    [ ! -e "$work/clone/dist" ] || fail "release after I $change made dist/"
  done
  # An executable built and tested, then a commit that changes a text of the
  # dialog: the executable is not that commit's.
  exe=$work/clone/build-windows/Sonavi-Voreinstellungen.exe
  git -C "$work/clone" checkout -q -- . && git -C "$work/clone" clean -qfdx
  mkdir -p "$work/clone/build-windows/test-windows" && echo "an executable" >"$exe"
  sha256sum <"$exe" | cut -c1-64 >"$work/clone/build-windows/test-windows/passed.sha256"
  built=$("$work/clone/scripts/lib/version" --tree)
  printf 'Tree-Before-Build: %s\nTree-After-Build: %s\nSHA-256: %s\n' "$built" "$built" \
    "$(cat "$work/clone/build-windows/test-windows/passed.sha256")" >"$work/clone/build-windows/source-tree.txt"
  sed -i 's/Ja, löschen!/Ja, jetzt löschen!/' "$work/clone/src/dialog.ui"
  git -C "$work/clone" -c user.name=t -c user.email=t@example.org commit -q -am "a changed text"
  rc=0
  out=$(env PATH=/usr/bin:/bin /usr/bin/python3 "$work/clone/scripts/release" 2>&1) || rc=$?
  want="release: build-windows/Sonavi-Voreinstellungen.exe was built from $built, but HEAD is tree $(git -C "$work/clone" rev-parse 'HEAD^{tree}'): build and test it anew (scripts/build-windows, scripts/test-windows)"
  [ "$rc" -eq 1 ] && [ "$out" = "$want" ] ||
    fail "release of an executable built before a commit: wanted \"$want\", got (status $rc): $out"
  [ ! -e "$work/clone/dist" ] || fail "release of an executable built before a commit made dist/"
  git -C "$work/clone" reset -q --hard HEAD~1
fi

exit $failed
