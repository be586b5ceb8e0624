# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# PCRE2: the regular-expression engine behind QRegularExpression. Debian's
# package, with its fixes, rather than the older copy bundled with qtbase
# (10.39).

# The source, locked: scripts/update-lock pcre2 moves it forward; the build
# takes these files and no others.
: <<'LOCK'
Source: pcre2
Version: 10.42-1
Release: bookworm
Checksums-Sha256:
 726dafe7a8d07332d4df61edf23f384ddb158b2b263846273d1103b6b9a7c176 2302 pcre2_10.42-1.dsc
 c33b418e3b936ee3153de2c61cc638e7e4fe3156022a5c77d0711bcbb9d64f1f 2397194 pcre2_10.42.orig.tar.gz
 8267c3acacb04e8a077235f676187393e295443fc16ff46ddbe5f6476879c8cb 7895 pcre2_10.42-1.diff.gz
LOCK

# Only the 16-bit library, the one QString's UTF-16 needs, with Unicode
# support. Without the just-in-time compiler, QRegularExpression interprets
# its patterns: 146 KB less, and this program matches no user input. No
# pcre2grep, no tests.
options=(
  -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON
  -DPCRE2_BUILD_PCRE2_8=OFF -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_BUILD_PCRE2_32=OFF
  -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_SUPPORT_JIT=OFF
  -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SHOW_REPORT=OFF
)

libraries=(libpcre2-16.a)

# Its notice: without the just-in-time compiler (sljit), the build scripts
# and test data.
notice_skip=(src/sljit/ cmake/ install-sh testdata/)
