# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# A small Debian-style archive of real packages, signed with a throw-away
# key, for the checks that run the real apt on it instead of the network
# (debian_archive.sh, build_root.sh). Sourced; the archive's folder is
# $FAKE_ARCHIVE, its key's GnuPG home beside it.
#
#   fake_archive_init DIR       an empty archive at DIR and its key
#   fake_archive_deb NAME VERSION [DEPENDS] [ESSENTIAL]
#                               a .deb in its pool (Architecture: all)
#   fake_archive_dsc NAME VERSION
#                               a native source package in its pool
#   fake_archive_index SUITE... each suite's Packages, Sources and signed
#                               InRelease (component main, amd64): the first
#                               suite serves the whole pool, the others
#                               nothing; run again after the pool changes
#   fake_archive_key FILE       its public key, for trusted.gpg.d or Signed-By
#   fake_archive_end            stops the key's gpg-agent (for an EXIT trap)

fake_archive_gpg() {
    GNUPGHOME=$FAKE_ARCHIVE.gnupg gpg --batch --quiet "$@"
}

fake_archive_init() {
    FAKE_ARCHIVE=$1
    mkdir -p "$FAKE_ARCHIVE/pool" && mkdir -m 700 "$FAKE_ARCHIVE.gnupg" || return
    fake_archive_gpg --passphrase '' --quick-gen-key 'Test archive <archive@example.org>' ed25519 sign never 2>/dev/null
}

fake_archive_deb() {
    local d
    d=$(mktemp -d) || return
    mkdir "$d/DEBIAN"
    printf 'Package: %s\nVersion: %s\nArchitecture: all\nMaintainer: Test <test@example.org>\nDescription: test\n%s%s' \
        "$1" "$2" "${3:+Depends: $3
}" "${4:+Essential: yes
}" >"$d/DEBIAN/control"
    dpkg-deb --build --root-owner-group "$d" "$FAKE_ARCHIVE/pool/$1_$2_all.deb" >/dev/null
    rm -rf "$d"
}

fake_archive_dsc() {
    local d
    d=$(mktemp -d) || return
    mkdir -p "$d/$1-$2/debian/source"
    echo "3.0 (native)" >"$d/$1-$2/debian/source/format"
    printf 'Source: %s\nMaintainer: Test <test@example.org>\n\nPackage: %s\nArchitecture: all\nDescription: test\n test\n' \
        "$1" "$1" >"$d/$1-$2/debian/control"
    printf '%s (%s) bookworm; urgency=medium\n\n  * Test.\n\n -- Test <test@example.org>  Mon, 01 Jan 2024 00:00:00 +0000\n' \
        "$1" "$2" >"$d/$1-$2/debian/changelog"
    (cd "$d" && dpkg-source -b "$1-$2" >/dev/null 2>&1 && mv "$1_$2".* "$FAKE_ARCHIVE/pool/")
    rm -rf "$d"
}

fake_archive_index() {
    local suite dist f first=$1
    for suite; do
        dist=$FAKE_ARCHIVE/dists/$suite
        mkdir -p "$dist/main/binary-amd64" "$dist/main/source"
        : >"$dist/main/binary-amd64/Packages" && : >"$dist/main/source/Sources"
        if [[ $suite == "$first" ]]; then
            (cd "$FAKE_ARCHIVE" && dpkg-scanpackages --multiversion pool /dev/null 2>/dev/null) >"$dist/main/binary-amd64/Packages"
            (cd "$FAKE_ARCHIVE" && dpkg-scansources pool /dev/null 2>/dev/null) >"$dist/main/source/Sources"
        fi
        {
            printf 'Origin: Debian\nLabel: Debian\nSuite: %s\nCodename: %s\nDate: %s\nArchitectures: amd64\nComponents: main\nSHA256:\n' \
                "$suite" "$suite" "$(LC_ALL=C date -u -R)"
            for f in main/binary-amd64/Packages main/source/Sources; do
                printf ' %s %s %s\n' "$(sha256sum <"$dist/$f" | cut -c1-64)" "$(stat -c %s "$dist/$f")" "$f"
            done
        } >"$dist/Release"
        fake_archive_gpg --yes --clearsign --output "$dist/InRelease" "$dist/Release"
    done
}

fake_archive_key() {
    fake_archive_gpg --export >"$1"
}

fake_archive_end() {
    [[ -z ${FAKE_ARCHIVE:-} ]] || GNUPGHOME=$FAKE_ARCHIVE.gnupg gpgconf --kill gpg-agent 2>/dev/null
}
