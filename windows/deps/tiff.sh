# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# libtiff: the TIFF codec behind Qt's "tiff" image-format plugin. Debian's
# package, with its security fixes, rather than the older copy bundled with
# Qt's image-formats module (4.3.0).

# The source, locked: scripts/update-lock tiff moves it forward; the build
# takes these files and no others.
: <<'LOCK'
Source: tiff
Version: 4.7.0-3+deb13u3
Release: trixie
Checksums-Sha256:
 51cdbd32322b5d35ef35677ace1cb7cd6591325da4ecd470ec6ccefab47d6a29 2442 tiff_4.7.0-3+deb13u3.dsc
 2b8b5c4e79cb2a4651796602e45d6179b7f18bc283feab417b8e881ef7e81862 2111254 tiff_4.7.0.orig.tar.bz2
 c0cbcb717e20a69964bfa7471cbb0137dd39a451434932972bc7fbcdb86345f8 28212 tiff_4.7.0-3+deb13u3.debian.tar.xz
LOCK

# The library alone, in C, with the codecs of the TIFFs that people have:
# uncompressed, LZW, PackBits, Deflate (zlib, shared with Qt) and CCITT fax.
# The rare ones go, and their decoders with them: PixarLog (CVE-2026-12912
# was in it), LogLuv, NeXT, ThunderScan and Microsoft Document Imaging; a file
# in one of them is refused as unsupported. JPEG inside TIFF stays off:
# "jpeg" has its own plugin, and the other optional codecs would each bring
# another library.
options=(
  -Dtiff-tools=OFF -Dtiff-tests=OFF -Dtiff-contrib=OFF -Dtiff-docs=OFF -Dcxx=OFF
  -Dccitt=ON -Dpackbits=ON -Dlzw=ON -Dzlib=ON
  -Dpixarlog=OFF -Dlogluv=OFF -Dnext=OFF -Dthunder=OFF -Dmdi=OFF
  -Dlibdeflate=OFF -Djpeg=OFF -Dold-jpeg=OFF -Djbig=OFF -Dlerc=OFF
  -Dlzma=OFF -Dzstd=OFF -Dwebp=OFF
)

libraries=(libtiff.a libtiffxx.a)
needs=(zlib)

# What the link map shows of it, by object (a source file's name): the code
# of each compression kept, and none of those left out, whose table entries
# the options above take away.
linked_objects=(tif_dumpmode tif_lzw tif_packbits tif_zip tif_fax3)
unlinked_objects=(tif_pixarlog tif_luv tif_next tif_thunder)

# Its notice: not contrib/, the tools, tests or documentation; and the notice
# of tif_hash_set.c, which debian/copyright leaves out.
notice_skip=(contrib/ tools/ test/ doc/)
notice_supplements=(libtiff/tif_hash_set.c)
