# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# double-conversion: the conversions between numbers and text behind QLocale
# and QString::number. Debian's package rather than the older copy bundled
# with qtbase (3.1.5).

# The source, locked: scripts/update-lock double-conversion moves it
# forward; the build takes these files and no others.
: <<'LOCK'
Source: double-conversion
Version: 3.2.1-1
Release: bookworm
Checksums-Sha256:
 b1f8bf054b5c99b57a6b5320d49ffdc749ecc3c61cbbc1efc8daa0341bb6a884 2212 double-conversion_3.2.1-1.dsc
 e40d236343cad807e83d192265f139481c51fc83a1c49e406ac6ce0a0ba7cd35 7032718 double-conversion_3.2.1.orig.tar.gz
 e46982a1bd55abb271afd73c539713ce7de4596a2b1def285a68335ebf4ab644 8564 double-conversion_3.2.1-1.debian.tar.xz
LOCK

# Its case-insensitive "inf" and "nan" would otherwise link libstdc++'s
# locale machinery.
patches=(double-conversion-ascii-tolower.patch)

# The static library; its tests are off by default.
options=(-DBUILD_TESTING=OFF)

libraries=(libdouble-conversion.a)
