# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# libjpeg-turbo: the JPEG codec behind qtbase's "jpeg" image-format plugin.
# Debian's package, with its fixes, rather than the older copy bundled with
# qtbase (2.1.1).

# The source, locked: scripts/update-lock libjpeg-turbo moves it forward; the
# build takes these files and no others.
: <<'LOCK'
Source: libjpeg-turbo
Version: 1:2.1.5-2
Release: bookworm
Checksums-Sha256:
 d718ead0dfbcbc8523665c02a7f7152e31039ded641d022868722623bb3b486d 2493 libjpeg-turbo_2.1.5-2.dsc
 254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c 2264471 libjpeg-turbo_2.1.5.orig.tar.gz
 cdb2433c2f7101345c1ffa14efb943787c675b86354691a32490845fe4bc9237 107768 libjpeg-turbo_2.1.5-2.debian.tar.xz
LOCK

# The static libjpeg alone. No SIMD code: it needs an assembler the chain does
# not have, and this program decodes no image where speed would matter. No
# TurboJPEG API, which Qt does not use.
options=(-DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF)
# libjpeg-turbo has no switch for its command-line tools, so only the library
# is built, and it and its public headers are installed by hand: each as
# FOLDER-IN-PREFIX:build/FILE or FOLDER-IN-PREFIX:source/FILE.
targets=(jpeg-static)
install=(lib:build/libjpeg.a include:build/jconfig.h
  include:source/jpeglib.h include:source/jmorecfg.h include:source/jerror.h)

libraries=(libjpeg.a)

# Its notice: the library's own files, all at the top and named j*: not the
# programs, the SIMD code (built without it), TurboJPEG or Java.
notice_only=(j)
notice_skip=(java/ jpegtran jcstest)
