# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The target and the flags that every part of the executable is built with:
# data that the dependencies' files name and that goes into the chain's cache
# key (windows/steps/chain.sh).

TRIPLE=x86_64-w64-mingw32

# Stack protection and checked memory, string and stdio calls, as Debian
# builds these same sources for itself (dpkg-buildflags): every part of the
# executable is compiled with them, the libraries of the chain, Qt, its
# image-format plugins and the program. The checks call into GCC's libssp,
# which the compiler links statically with -static.
HARDENING_FLAGS=(-fstack-protector-strong -D_FORTIFY_SOURCE=2)
# What a link of code compiled with them needs: GCC then adds libssp.
HARDENING_LDFLAGS=(-fstack-protector-strong)

# Every library of the chain: small, one section per function and datum for
# --gc-sections.
DEP_CFLAGS="-Os -ffunction-sections -fdata-sections ${HARDENING_FLAGS[*]}"

# The interface that Qt's image-format plugins implement, as their metadata
# names it.
IMAGE_FORMAT_PLUGIN=org.qt-project.Qt.QImageIOHandlerFactoryInterface
