# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# double-conversion: the conversions between numbers and text behind QLocale
# and QString::number. Debian's package rather than the older copy bundled
# with qtbase (3.1.5).
#
# Source: Debian source package double-conversion, as windows/sources.lock
# names it, with windows/patches/double-conversion-ascii-tolower.patch.

doubleconversion_source=(debian double-conversion)
# Its case-insensitive "inf" and "nan" would otherwise link libstdc++'s
# locale machinery.
doubleconversion_patches=("$ROOT"/windows/patches/double-conversion-ascii-tolower.patch)

# The static library; its tests are off by default.
doubleconversion_options=(-DBUILD_TESTING=OFF)

doubleconversion_build() {  # SRC BUILD
  dep_cmake "$1" "$2" "${doubleconversion_options[@]}"
}
