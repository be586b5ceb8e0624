# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# PCRE2: the regular-expression engine behind QRegularExpression. Debian's
# package, with its fixes, rather than the older copy bundled with qtbase
# (10.39).
#
# Source: Debian source package pcre2, as windows/sources.lock names it.

pcre2_source=(debian pcre2)

# Only the 16-bit library, the one QString's UTF-16 needs, with Unicode
# support. Without the just-in-time compiler, QRegularExpression interprets
# its patterns: 146 KB less, and this program matches no user input. No
# pcre2grep, no tests.
pcre2_options=(
  -DBUILD_SHARED_LIBS=OFF -DBUILD_STATIC_LIBS=ON
  -DPCRE2_BUILD_PCRE2_8=OFF -DPCRE2_BUILD_PCRE2_16=ON -DPCRE2_BUILD_PCRE2_32=OFF
  -DPCRE2_SUPPORT_UNICODE=ON -DPCRE2_SUPPORT_JIT=OFF
  -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SHOW_REPORT=OFF
)

pcre2_build() {  # SRC BUILD
  dep_cmake "$1" "$2" "${pcre2_options[@]}"
}
