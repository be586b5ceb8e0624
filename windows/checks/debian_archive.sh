#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Debian's archive as windows/sources/debianarchive.py finds it in a host's
# apt set-up, with the real apt-get on fake apt folders (APT_CONFIG), never
# the network: for each host below, the deb822 paragraphs it prints for
# bookworm, or the one line that says why there are none; and that apt reads
# what it prints.
#
# Each case: "== CASE name", then any of "== ENV VAR=VALUE", "== TYPES ...",
# "== NOAPT" (no apt-get on PATH), "== UNFETCHED" (apt's lists not fetched),
# "== ARCHIVE URI|ORIGIN|LABEL" (the Release file of each of that archive's
# suites, URI as apt writes it), "== FILE PATH" (under the fake etc, lines
# after it, \xNN a byte), "== WANT" (the lines printed, \xNN a byte) and
# "== STDERR LINE"; @ETC@ in any line is the fake etc's path.
#
# Then the private apt (windows/winbuild/apt.py) as toolchain.py and
# sourcelock.py use it, with the real apt on a small signed file: archive,
# under fake host set-ups: it reads none of the host's apt configuration but
# its proxy and keyrings.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
tool=$here/../sources/debianarchive.py
source "$here/lib/fake-archive.sh"

work=$(mktemp -d)
# The test's own gpg-agent goes with its folder.
trap 'fake_archive_end; rm -rf "$work"' EXIT
passes=0 failures=0
check() {  # check WHAT COMMAND...
    if "${@:2}"; then echo "  ok    $1"; passes=$((passes + 1)); else echo "  FAIL  $1"; failures=$((failures + 1)); fi
}
same() {  # same WHAT GOT WANTED: check that says what differs
    [[ $2 == "$3" ]] && return 0
    printf '        got:\n%s\n        wanted:\n%s\n' "$2" "$3" | sed 's/^/        /' >&2
    return 1
}

# A PATH without apt-get (the tool names /usr/bin/python3 itself).
mkdir -p "$work/no-apt"

# fake_apt DIR: an apt configuration whose folders are all under DIR; prints
# its file.
fake_apt() {
    mkdir -p "$1/etc/sources.list.d" "$1/etc/apt.conf.d" "$1/etc/preferences.d" "$1/lists/partial" "$1/cache"
    : >"$1/status"
    cat >"$1/apt.conf" <<EOF
Dir::Etc "$1/etc";
Dir::State::Lists "$1/lists";
Dir::State::status "$1/status";
Dir::Cache "$1/cache";
EOF
    echo "$1/apt.conf"
}

# The lists of a host as apt-get update would leave them: every index that
# apt names, and the Release file of each suite of the archives named.
fetch_lists() {  # fetch_lists APT_CONFIG ARCHIVES
    local uri release file origin label
    APT_CONFIG=$1 apt-get indextargets --no-release-info --format $'$(REPO_URI)\t$(RELEASE)\t$(FILENAME)' |
        while IFS=$'\t' read -r uri release file; do
            : >"$file"
            while IFS='|' read -r a origin label; do
                [[ $a == "$uri" ]] || continue
                printf 'Origin: %s\nLabel: %s\nSuite: %s\nCodename: %s\n' "$origin" "$label" "$release" "$release" \
                    >"${file%%_dists_"${release//\//_}"_*}_dists_${release//\//_}_Release"
            done <<<"$2"
        done
}

run_case() {
    [[ -n $name ]] || return 0
    local config out err rc=0 path=$PATH
    config=$(fake_apt "$dir")
    [[ -n $unfetched ]] || fetch_lists "$config" "$archives"
    [[ -z $noapt ]] || path=$work/no-apt
    out=$(env -u SONAVI_DEBIAN_MIRROR ${envs[@]+"${envs[@]}"} APT_CONFIG="$config" PATH="$path" \
        "$tool" bookworm ${types:+--types "$types"} 2>"$dir/stderr"; echo x) || rc=$?
    out=${out%x}
    err=$(cat "$dir/stderr")
    want=$(printf '%b' "$want")
    check "$name: status 0" test "$rc" -eq 0
    if [[ -n $want_err ]]; then
        check "$name: nothing printed, one line: ${want_err:0:80}..." same "$name" "$out$err" "$want_err"
        return
    fi
    check "$name" same "$name" "$out$err" "$want"$'\n'
    # apt itself reads what is printed, without a word.
    local fresh
    fresh=$(fake_apt "$dir/fresh")
    printf '%s' "$out" >"$dir/fresh/etc/sources.list.d/debian.sources"
    check "$name: apt reads it" test -n "$(APT_CONFIG=$fresh apt-get indextargets --no-release-info \
        --format '$(REPO_URI)' 2>"$dir/apt-stderr")" -a ! -s "$dir/apt-stderr"
}

name="" n=0 dir=""
while IFS= read -r line; do
    line=${line//@ETC@/$dir/etc}
    case $line in
        "== CASE "*)
            run_case
            name=${line#== CASE } n=$((n + 1)) dir=$work/case-$n state="" want="" want_err="" archives=""
            types="" noapt="" unfetched="" envs=()
            mkdir -p "$dir/etc/sources.list.d" ;;
        "== ENV "*) envs+=("${line#== ENV }") ;;
        "== TYPES "*) types=${line#== TYPES } ;;
        "== NOAPT") noapt=1 ;;
        "== UNFETCHED") unfetched=1 ;;
        "== ARCHIVE "*) archives+=${archives:+$'\n'}${line#== ARCHIVE } ;;
        "== FILE "*) state=file file=$dir/etc/${line#== FILE }; mkdir -p "${file%/*}"; : >"$file" ;;
        "== WANT") state=want ;;
        "== STDERR "*) state="" want_err=${line#== STDERR } ;;
        *) if [[ $state == want ]]; then want+=$line$'\n'; else printf '%b\n' "$line" >>"$file"; fi ;;
    esac
done <<'CASES'
== CASE Debian 12 as installed (deb822, both archives, Signed-By)
== ARCHIVE http://mirror.example/debian/|Debian|Debian
== ARCHIVE http://security.example/debian-security/|Debian|Debian-Security
== FILE sources.list.d/debian.sources
Types: deb
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
== WANT
Types: deb
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://security.example/debian-security/
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
== CASE Debian 13 as installed (trixie, deb822): bookworm's suites all the same
== ARCHIVE http://mirror.example/debian/|Debian|Debian
== ARCHIVE http://security.example/debian-security/|Debian|Debian-Security
== FILE sources.list.d/debian.sources
# Modernized from /etc/apt/sources.list
Types: deb deb-src
URIs: http://mirror.example/debian/
Suites: trixie trixie-updates
Components: main contrib non-free non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.pgp

# Modernized from /etc/apt/sources.list
Types: deb deb-src
URIs: http://security.example/debian-security/
Suites: trixie-security
Components: main contrib non-free non-free-firmware
Signed-By: /usr/share/keyrings/debian-archive-keyring.pgp
== WANT
Types: deb
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.pgp

Types: deb
URIs: http://security.example/debian-security/
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.pgp
== CASE Debian 12, one-line sources.list: the [...] options as deb822 fields
== ARCHIVE http://mirror.example/debian/|Debian|Debian
== ARCHIVE http://security.example/debian-security/|Debian|Debian-Security
== FILE sources.list
#deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 NETINST with firmware 20240210-11:27]/ bookworm contrib main non-free-firmware

deb [ arch=amd64,arm64 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg ] http://mirror.example/debian/ bookworm main non-free-firmware
deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian/ bookworm main non-free-firmware

deb [arch-=i386 lang=de,en check-valid-until=no] http://security.example/debian-security bookworm-security main non-free-firmware  # security
deb http://mirror.example/debian/ bookworm-updates main non-free-firmware
== WANT
Types: deb
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main
Architectures: amd64 arm64
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://security.example/debian-security/
Suites: bookworm-security
Components: main
Architectures-Remove: i386
Languages: de en
Check-Valid-Until: no
== CASE a desktop with Docker (suite bookworm), Chrome (suite stable) and VS Code (deb822, stable) beside Debian
== ARCHIVE https://download.docker.example/linux/debian/|Docker|Docker CE
== ARCHIVE https://dl.google.example/linux/chrome/deb/|Google LLC|Google
== ARCHIVE https://packages.microsoft.example/repos/code/|code stable|code stable
== ARCHIVE http://mirror.example/debian/|Debian|Debian
== ARCHIVE http://security.example/debian-security/|Debian|Debian-Security
== FILE sources.list
deb [arch=amd64 signed-by=/etc/apt/keyrings/docker.asc] https://download.docker.example/linux/debian bookworm stable
deb [arch=amd64] https://dl.google.example/linux/chrome/deb/ stable main
deb http://mirror.example/debian/ bookworm main contrib
deb http://mirror.example/debian/ bookworm-updates main contrib
deb http://security.example/debian-security bookworm-security main contrib
== FILE sources.list.d/vscode.sources
Types: deb
URIs: https://packages.microsoft.example/repos/code
Suites: stable
Components: main
Architectures: amd64 arm64 armhf
Signed-By: /usr/share/keyrings/microsoft.gpg
== WANT
Types: deb
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: http://security.example/debian-security/
Suites: bookworm-security
Components: main
== CASE Raspberry Pi OS: Debian's archive, not the Raspberry Pi Foundation's
== ARCHIVE http://archive.raspberrypi.example/debian/|Raspberry Pi Foundation|Raspberry Pi Foundation
== ARCHIVE http://mirror.example/debian/|Debian|Debian
== ARCHIVE http://security.example/debian-security/|Debian|Debian-Security
== FILE sources.list.d/raspi.list
deb http://archive.raspberrypi.example/debian/ bookworm main
== FILE sources.list
deb http://mirror.example/debian bookworm main contrib non-free non-free-firmware
deb http://security.example/debian-security bookworm-security main contrib non-free non-free-firmware
deb http://mirror.example/debian bookworm-updates main contrib non-free non-free-firmware
== WANT
Types: deb
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: http://security.example/debian-security/
Suites: bookworm-security
Components: main
== CASE two Debian mirrors: the first in apt's order (sources.list before sources.list.d)
== ARCHIVE http://a.example/debian/|Debian|Debian
== ARCHIVE http://b.example/debian/|Debian|Debian
== ARCHIVE http://security.example/debian-security/|Debian|Debian-Security
== FILE sources.list.d/a.sources
Types: deb
URIs: http://a.example/debian
Suites: bookworm
Components: main
Signed-By: /a.gpg
== FILE sources.list
deb [signed-by=/b.gpg] http://b.example/debian bookworm main
deb http://security.example/debian-security bookworm-security main
== WANT
Types: deb
URIs: http://b.example/debian/
Suites: bookworm bookworm-updates
Components: main
Signed-By: /b.gpg

Types: deb
URIs: http://security.example/debian-security/
Suites: bookworm-security
Components: main
== CASE a Debian entry with Enabled: no is not used, nor are its options
== ARCHIVE http://old.example/debian/|Debian|Debian
== ARCHIVE http://mirror.example/debian/|Debian|Debian
== ARCHIVE http://security.example/debian-security/|Debian|Debian-Security
== FILE sources.list.d/debian.sources
# The mirror we used before.

types: deb
enabled: no
uris: http://old.example/debian
suites: bookworm
components: main
signed-by: /old.gpg

Types: deb
URIs: http://mirror.example/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
# a comment inside
X-Repolib-Name: Debian

Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZRandomKeyBytesForTheTest
 -----END PGP PUBLIC KEY BLOCK-----
== WANT
Types: deb
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
X-Repolib-Name: Debian

Types: deb
URIs: http://security.example/debian-security/
Suites: bookworm-security
Components: main
Signed-By:
 -----BEGIN PGP PUBLIC KEY BLOCK-----
 .
 mDMEZRandomKeyBytesForTheTest
 -----END PGP PUBLIC KEY BLOCK-----
== CASE a snapshot mirror: Check-Valid-Until: no carried
== ARCHIVE http://snapshot.example/archive/debian/20250520T000000Z/|Debian|Debian
== ARCHIVE http://snapshot.example/archive/debian-security/20250520T000000Z/|Debian|Debian-Security
== FILE sources.list.d/snapshot.sources
Types: deb
URIs: http://snapshot.example/archive/debian/20250520T000000Z
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
Check-Valid-Until: no

Types: deb
URIs: http://snapshot.example/archive/debian-security/20250520T000000Z
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
Check-Valid-Until: no
== WANT
Types: deb
URIs: http://snapshot.example/archive/debian/20250520T000000Z/
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
Check-Valid-Until: no

Types: deb
URIs: http://snapshot.example/archive/debian-security/20250520T000000Z/
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
Check-Valid-Until: no
== CASE a cloud image's mirror+file: entries, backports left out
== ARCHIVE mirror+file:@ETC@/mirrors/debian.list/|Debian|Debian
== ARCHIVE mirror+file:@ETC@/mirrors/debian-security.list/|Debian|Debian-Security
== FILE sources.list.d/debian.sources
Types: deb deb-src
URIs: mirror+file://@ETC@/mirrors/debian.list
Suites: bookworm bookworm-updates bookworm-backports
Components: main

Types: deb deb-src
URIs: mirror+file://@ETC@/mirrors/debian-security.list
Suites: bookworm-security
Components: main
== WANT
Types: deb
URIs: mirror+file:@ETC@/mirrors/debian.list/
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: mirror+file:@ETC@/mirrors/debian-security.list/
Suites: bookworm-security
Components: main
== CASE a cloud image's mirror lists: the first mirror each names, for a root that lacks the lists
== ARCHIVE mirror+file:@ETC@/mirrors/debian.list/|Debian|Debian
== ARCHIVE mirror+file:@ETC@/mirrors/debian-security.list/|Debian|Debian-Security
== FILE mirrors/debian.list
# Debian's archive, the nearest mirror first

https://mirror-a.example/debian\tpriority:1
https://mirror-b.example/debian/\tpriority:2\ttype:deb
== FILE mirrors/debian-security.list
  https://security.example/debian-security/
== FILE sources.list.d/debian.sources
Types: deb deb-src
URIs: mirror+file://@ETC@/mirrors/debian.list
Suites: bookworm bookworm-updates bookworm-backports
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: mirror+file://@ETC@/mirrors/debian-security.list
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
== WANT
Types: deb
URIs: https://mirror-a.example/debian/
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: https://security.example/debian-security/
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
== CASE a local mirror (file:), trusted
== ARCHIVE file:/srv/mirror/debian/|Debian|Debian
== ARCHIVE file:/srv/mirror/debian-security/|Debian|Debian-Security
== FILE sources.list
deb [trusted=yes] file:/srv/mirror/debian bookworm main
deb [trusted=yes] file:/srv/mirror/debian-security bookworm-security main
== WANT
Types: deb
URIs: file:/srv/mirror/debian/
Suites: bookworm bookworm-updates
Components: main
Trusted: yes

Types: deb
URIs: file:/srv/mirror/debian-security/
Suites: bookworm-security
Components: main
Trusted: yes
== CASE installed from a DVD: the cdrom: entry passed over
== ARCHIVE cdrom://[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 DVD Binary-1 20240210-11:28]/|Debian|Debian
== ARCHIVE http://mirror.example/debian/|Debian|Debian
== ARCHIVE http://security.example/debian-security/|Debian|Debian-Security
== FILE sources.list
deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 DVD Binary-1 20240210-11:28]/ bookworm contrib main
deb http://mirror.example/debian/ bookworm main
deb http://security.example/debian-security bookworm-security main
== WANT
Types: deb
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: http://security.example/debian-security/
Suites: bookworm-security
Components: main
== CASE only a DVD
== ARCHIVE cdrom://[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 DVD Binary-1 20240210-11:28]/|Debian|Debian
== FILE sources.list
deb cdrom:[Debian GNU/Linux 12.5.0 _Bookworm_ - Official amd64 DVD Binary-1 20240210-11:28]/ bookworm contrib main
== STDERR this machine's apt set-up names no Debian archive (only a Debian CD): the roots come from mmdebstrap's default mirror; name another in SONAVI_DEBIAN_MIRROR ("URI [SECURITY_URI]")
== CASE Latin-1 bytes: in a comment, and in a field passed on unchanged
== ARCHIVE http://mirror.example/debian/|Debian|Debian
== ARCHIVE http://security.example/debian-security/|Debian|Debian-Security
== FILE sources.list
# Spiegel der Universit\xe4t
deb http://mirror.example/debian bookworm main
== FILE sources.list.d/security.sources
Types: deb
URIs: http://security.example/debian-security
Suites: bookworm-security
Components: main
X-Repolib-Name: Sicherheitsaktualisierungen f\xfcr Debian
== WANT
Types: deb
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: http://security.example/debian-security/
Suites: bookworm-security
Components: main
X-Repolib-Name: Sicherheitsaktualisierungen f\xfcr Debian
== CASE a sid host: the security archive beside the main one, with its options
== TYPES deb deb-src
== ARCHIVE http://mirror.example/debian/|Debian|Debian
== FILE sources.list
deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example/debian sid main
== WANT
Types: deb deb-src
URIs: http://mirror.example/debian/
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb deb-src
URIs: http://mirror.example/debian-security/
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
== CASE a testing cloud image: the security mirror list beside the main one
== ARCHIVE mirror+file:@ETC@/mirrors/debian.list/|Debian|Debian
== FILE sources.list.d/debian.sources
Types: deb
URIs: mirror+file://@ETC@/mirrors/debian.list
Suites: testing
Components: main
== WANT
Types: deb
URIs: mirror+file:@ETC@/mirrors/debian.list/
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: mirror+file:@ETC@/mirrors/debian-security.list/
Suites: bookworm-security
Components: main
== CASE a testing cloud image with its mirror list: the security archive from the list beside it
== ARCHIVE mirror+file:@ETC@/mirrors/debian.list/|Debian|Debian
== FILE mirrors/debian.list
https://mirror-a.example/debian
== FILE mirrors/debian-security.list
https://security.example/debian-security
== FILE sources.list.d/debian.sources
Types: deb
URIs: mirror+file://@ETC@/mirrors/debian.list
Suites: testing
Components: main
== WANT
Types: deb
URIs: https://mirror-a.example/debian/
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: https://security.example/debian-security/
Suites: bookworm-security
Components: main
== CASE a testing cloud image with its mirror list alone: the security archive beside its first mirror
== ARCHIVE mirror+file:@ETC@/mirrors/debian.list/|Debian|Debian
== FILE mirrors/debian.list
https://mirror-a.example/debian
== FILE sources.list.d/debian.sources
Types: deb
URIs: mirror+file://@ETC@/mirrors/debian.list
Suites: testing
Components: main
== WANT
Types: deb
URIs: https://mirror-a.example/debian/
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: https://mirror-a.example/debian-security/
Suites: bookworm-security
Components: main
== CASE Ubuntu
== ARCHIVE http://ubuntu.example/ubuntu/|Ubuntu|Ubuntu
== FILE sources.list.d/ubuntu.sources
Types: deb
URIs: http://ubuntu.example/ubuntu/
Suites: noble noble-updates noble-backports noble-security
Components: main restricted universe multiverse
Signed-By: /usr/share/keyrings/ubuntu-archive-keyring.gpg
== STDERR this machine's apt set-up names no Debian archive (no archive's Release file says Origin: Debian, Label: Debian): the roots come from mmdebstrap's default mirror; name another in SONAVI_DEBIAN_MIRROR ("URI [SECURITY_URI]")
== CASE no apt set-up at all
== STDERR this machine's apt set-up names no Debian archive (it names no archive): the roots come from mmdebstrap's default mirror; name another in SONAVI_DEBIAN_MIRROR ("URI [SECURITY_URI]")
== CASE no apt-get
== NOAPT
== STDERR this machine's apt set-up names no Debian archive (apt-get: No such file or directory): the roots come from mmdebstrap's default mirror; name another in SONAVI_DEBIAN_MIRROR ("URI [SECURITY_URI]")
== CASE apt's lists not fetched yet
== UNFETCHED
== FILE sources.list
deb http://mirror.example/debian bookworm main
== STDERR this machine's apt set-up names no Debian archive (apt's lists are not fetched yet: apt-get update): the roots come from mmdebstrap's default mirror; name another in SONAVI_DEBIAN_MIRROR ("URI [SECURITY_URI]")
== CASE SONAVI_DEBIAN_MIRROR with a security URI, over the host's entries
== ENV SONAVI_DEBIAN_MIRROR=http://archive.example/debian http://archive-security.example/debian-security
== ARCHIVE http://mirror.example/debian/|Debian|Debian
== FILE sources.list
deb [signed-by=/k.gpg] http://mirror.example/debian bookworm main
== WANT
Types: deb
URIs: http://archive.example/debian
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: http://archive-security.example/debian-security
Suites: bookworm-security
Components: main
== CASE SONAVI_DEBIAN_MIRROR alone, on a machine without apt-get
== ENV SONAVI_DEBIAN_MIRROR=http://snapshot.example/archive/debian/20250520T000000Z
== NOAPT
== WANT
Types: deb
URIs: http://snapshot.example/archive/debian/20250520T000000Z
Suites: bookworm bookworm-updates
Components: main

Types: deb
URIs: http://snapshot.example/archive/debian/20250520T000000Z
Suites: bookworm-security
Components: main
CASES
run_case

# --- the private apts: none of the host's apt configuration but its proxy and
# keyrings -------------------------------------------------------------------------
# A small archive of real packages, signed: a base system (an essential
# package and apt), a compiler that needs a library served at 0.24 and 0.25,
# and a source package; its bookworm-updates and -security empty. The private
# apts take it from SONAVI_DEBIAN_MIRROR, which names no keyring: apt checks
# it with the host's.
mirror=$work/mirror
fake_archive_init "$mirror"
fake_archive_deb base-files 1 "" yes
fake_archive_deb apt 2.6
fake_archive_deb gcc-x 12 "libisl (>= 0.2)"
fake_archive_deb libisl 0.24
fake_archive_deb libisl 0.25
fake_archive_dsc demo 1.0
fake_archive_index bookworm bookworm-updates bookworm-security

# What each private apt answers under a fake host set-up (APT_CONFIG, its
# Dir::Etc a folder of the test's): toolchain.py's, the versions it installs
# with the compiler; sourcelock.py's, the source it fetches; and for each the
# host's settings that its own apt-config dump shows. Paths as MIRROR.
private_apts() {
    /usr/bin/python3 -B - "$here/.." "$mirror" <<'EOF'
import os, re, sys, tempfile
windows, mirror = sys.argv[1:]
sys.path.insert(0, windows)
from winbuild import archive, fetching  # noqa: E402
from winbuild.apt import PrivateApt  # noqa: E402
from winbuild.errors import Stop  # noqa: E402

HOST_KEYS = re.compile(r"(APT::Default-Release|Acquire::https?::Proxy\S*|Acquire::Retries) ", re.I)


def shown(text):
    return text.replace(mirror, "MIRROR")


def settings(text):
    return ", ".join(line.rstrip(";") for line in text.splitlines() if HOST_KEYS.match(line)) or "none of the host's"


sources, _ = archive.archive_sources("bookworm")
apt = PrivateApt(sources, "amd64")
try:
    fetching.toolchain_lists(apt)
    chosen, why = apt.simulate(["gcc-x"])
    print("toolchain.py:", shown(why) if why else ", ".join(f"{p} {v}" for p, v in sorted(chosen.items())))
except Stop as e:
    print("toolchain.py:", shown(str(e)))
print("toolchain.py's apt-config:", settings(apt.run("apt-config", "dump").stdout))
apt.close()

apt = fetching.source_apt("bookworm")
with tempfile.TemporaryDirectory() as tmp:
    why = fetching.download(apt, "demo", "1.0", tmp)
    print("sourcelock.py:", shown(why) if why else "fetched " + " ".join(sorted(os.listdir(tmp))))
print("sourcelock.py's apt-config:", settings(apt.run("apt-config", "dump").stdout))
apt.close()
EOF
}

# Each case: the host's apt.conf.d line(s), its preferences.d file, and
# whether its trusted.gpg.d holds the archive's key ("|" between, \n
# between lines); then the lines wanted.
n=0
while IFS='|' read -r what conf prefs key; do
    IFS= read -r want
    n=$((n + 1)) host=$work/host-$n
    config=$(fake_apt "$host")
    mkdir -p "$host/etc/trusted.gpg.d"
    printf '%b\n' "$conf" >"$host/etc/apt.conf.d/50host"
    printf '%b\n' "$prefs" >"$host/etc/preferences.d/host"
    [[ $key != trusted ]] || fake_archive_key "$host/etc/trusted.gpg.d/archive.gpg"
    got=$(APT_CONFIG=$config SONAVI_DEBIAN_MIRROR=file:$mirror private_apts 2>&1)
    check "the private apts, $what" same "$what" "$got" "$(printf '%b' "$want")"
done <<'CASES'
a Debian 13 host's Default-Release|APT::Default-Release "trixie";||trusted
toolchain.py: gcc-x 12, libisl 0.25\ntoolchain.py's apt-config: none of the host's\nsourcelock.py: fetched demo_1.0.dsc demo_1.0.tar.xz\nsourcelock.py's apt-config: none of the host's
a host pin of the older library||Package: libisl\nPin: version 0.24\nPin-Priority: 1001|trusted
toolchain.py: gcc-x 12, libisl 0.25\ntoolchain.py's apt-config: none of the host's\nsourcelock.py: fetched demo_1.0.dsc demo_1.0.tar.xz\nsourcelock.py's apt-config: none of the host's
a proxy, one for a host, one for https, and a setting besides|Acquire::http::Proxy "http://proxy.example:3128";\nAcquire::http::Proxy::mirror.example "DIRECT";\nAcquire::https::Proxy "http://proxy.example:3129";\nAcquire::Retries "9";||trusted
toolchain.py: gcc-x 12, libisl 0.25\ntoolchain.py's apt-config: Acquire::http::Proxy "http://proxy.example:3128", Acquire::http::Proxy::mirror.example "DIRECT", Acquire::https::Proxy "http://proxy.example:3129"\nsourcelock.py: fetched demo_1.0.dsc demo_1.0.tar.xz\nsourcelock.py's apt-config: Acquire::http::Proxy "http://proxy.example:3128", Acquire::http::Proxy::mirror.example "DIRECT", Acquire::https::Proxy "http://proxy.example:3129"
a host that does not trust the archive's key|||untrusted
toolchain.py: apt-get update could not read Debian's archive (file:MIRROR, file:MIRROR): The repository 'file:MIRROR bookworm-security InRelease' is not signed.; the build root is made once with the network, then reused offline\ntoolchain.py's apt-config: none of the host's\nsourcelock.py: apt-get update failed: The repository 'file:MIRROR bookworm InRelease' is not signed.\nsourcelock.py's apt-config: none of the host's
CASES

echo "debian_archive: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
