# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# qtbase: Qt's Core, Gui and Widgets with the Windows platform plugin, the
# Windows styles and the gif, ico and jpeg image formats, as static libraries.
# Built with zlib and the libraries before it in the chain: libpng,
# libjpeg-turbo, PCRE2 and double-conversion.
#
# Not link-time optimisation: Debian's mingw-w64 GCC 12 stops with an
# internal compiler error (in binds_to_current_def_p) when it links this Qt
# with -flto.

# The source, locked: scripts/update-lock qtbase-opensource-src moves it
# forward; the build takes these files and no others.
: <<'LOCK'
Source: qtbase-opensource-src
Version: 5.15.15+dfsg-6+deb13u1
Release: trixie
Checksums-Sha256:
 9056413cc3ee9c5dc5d9accf2ccdfb9a28ca0ded825041de11593e855aa093e4 5408 qtbase-opensource-src_5.15.15+dfsg-6+deb13u1.dsc
 0710566cfa9d5d3b14f889cd60e02debd92bae2b831144460b1f952b096b7878 49087972 qtbase-opensource-src_5.15.15+dfsg.orig.tar.xz
 a512e98926654c4586b064f1693b6af567dabc6ad108bdad03bb728296c642b0 234084 qtbase-opensource-src_5.15.15+dfsg-6+deb13u1.debian.tar.xz
LOCK

# Configured by Qt's own configure (windows/steps/chain.sh), with the prefix
# compiled into it Qt's default, so that the executable does not carry the
# cache's path.
builder=qtbase

# The jpeg plugin reads only: libjpeg's encoder would add 200 KB that this
# program never runs.
patches=(jpeg-read-only.patch windowsvista-style-features.patch)

# Debian's qtbase source lacks the Wintab header, hence no tablet events, and
# Direct2D is left out for the same reason (no third-party headers for it).
options=(
  -xplatform win32-g++
  -device-option CROSS_COMPILE=$TRIPLE-
  -static -static-runtime -release -optimize-size
  -opensource -confirm-license
  -nomake examples -nomake tests
  -no-feature-tabletevent -no-direct2d
  # Every library that Debian maintains comes from Debian's source, with its
  # fixes, never from the copies bundled with Qt; one zlib for Qt, libpng and
  # libtiff. Static libpng needs zlib after it; PCRE2's header needs to be
  # told that its library is static (below).
  -system-zlib -system-libpng -system-libjpeg -system-pcre -system-doubleconversion
  "LIBPNG_LIBS=-lpng16 -lz"
  # Latin text in the dialog's fonts shapes the same without HarfBuzz: Windows'
  # font engine gives the glyphs and their advances.
  -no-harfbuzz
  -no-opengl -no-dbus -no-icu -no-fontconfig
  -no-feature-network -no-feature-sql -no-feature-xml
  -no-feature-testlib -no-feature-concurrent
  # Windows draws text with its own font engines; FreeType would only serve
  # the "fontengine=freetype" platform option.
  -no-freetype
  # Size: everything below is code that a static Qt links in although this
  # dialog never runs it (the accessibility factory alone reaches every widget
  # class). Item views, text edit, tab bar, tool button, scroll bar, slider,
  # group box and line edit stay: the Windows styles use them unguarded.
  # Spin box, tool bar and input dialog go with windows/patches.
  -no-feature-graphicsview -no-feature-mdiarea -no-feature-mainwindow -no-feature-dockwidget
  -no-feature-style-stylesheet -no-feature-style-fusion
  -no-feature-colordialog -no-feature-filedialog -no-feature-fontdialog -no-feature-inputdialog
  -no-feature-progressdialog -no-feature-errormessage -no-feature-wizard
  -no-feature-calendarwidget -no-feature-datetimeedit -no-feature-combobox -no-feature-fontcombobox
  -no-feature-spinbox -no-feature-toolbox -no-feature-lcdnumber -no-feature-dial
  -no-feature-splashscreen -no-feature-keysequenceedit -no-feature-textbrowser
  -no-feature-syntaxhighlighter -no-feature-undocommand -no-feature-undostack
  -no-feature-undogroup -no-feature-undoview -no-feature-columnview -no-feature-datawidgetmapper
  -no-feature-treewidget -no-feature-listwidget -no-feature-tablewidget
  -no-feature-dirmodel -no-feature-filesystemmodel -no-feature-fscompleter -no-feature-completer
  -no-feature-textmarkdownwriter -no-feature-textodfwriter
  -no-feature-systemtrayicon -no-feature-sessionmanager -no-feature-movie
  -no-feature-image_heuristic_mask -no-feature-draganddrop
  -no-feature-big_codecs -no-feature-codecs -no-feature-mimetype -no-feature-timezone
  -no-feature-hijricalendar -no-feature-jalalicalendar -no-feature-topleveldomain
  -no-feature-statemachine
  # The Markdown reader follows its library, md4c, not its feature switch.
  -no-libmd4c
  # One section per function and datum, so that linking the program with
  # --gc-sections drops what nothing calls.
  "QMAKE_CFLAGS+=-ffunction-sections -fdata-sections"
  "QMAKE_CXXFLAGS+=-ffunction-sections -fdata-sections"
  # pcre2.h declares its functions as imported from a DLL unless told this.
  "QMAKE_CFLAGS+=-DPCRE2_STATIC"
  "QMAKE_CXXFLAGS+=-DPCRE2_STATIC"
  # Hardened like every part of the executable; configure's test programs
  # link libssp for it. Modules built later with this Qt's qmake (the image
  # formats) inherit these flags.
  "QMAKE_CFLAGS+=${HARDENING_FLAGS[*]}"
  "QMAKE_CXXFLAGS+=${HARDENING_FLAGS[*]}"
  "QMAKE_LFLAGS+=${HARDENING_LDFLAGS[*]}"
)

# What it gives: Qt's libraries, and the plugins named here, which the
# executable links. An image format taken out of this list is configured off
# with the switch its line below names; the platform plugin and the style
# have none.
libraries=(libQt5Core.a libQt5Gui.a libQt5Widgets.a)
plugins="windows windowsvista gif ico jpeg"
# Each plugin: its name above, its archive, its class, its interface, the keys
# it answers to (as its metadata in the executable gives them), and the
# configure switch that leaves it out.
plugin_facts=(
  "windows qwindows QWindowsIntegrationPlugin org.qt-project.Qt.QPA.QPlatformIntegrationFactoryInterface.5.3 windows"
  "windowsvista qwindowsvistastyle QWindowsVistaStylePlugin org.qt-project.Qt.QStyleFactoryInterface windowsvista"
  "gif qgif QGifPlugin $IMAGE_FORMAT_PLUGIN gif -no-gif"
  "ico qico QICOPlugin $IMAGE_FORMAT_PLUGIN ico,cur -no-ico"
  "jpeg qjpeg QJpegPlugin $IMAGE_FORMAT_PLUGIN jpg,jpeg -no-libjpeg"
)
# The formats Qt Gui reads without a plugin.
formats=(bmp pbm pgm png ppm xbm xpm)
# A sample of each plugin's format, which scripts/test-windows has the
# executable's Qt decode: the plugin, the file, its size, whether it reads or
# is refused, and how windows/checks/exe/imageformats/make-samples.sh makes it.
samples=(
  "gif sample.gif 21x13 reads picture"
  "ico sample.ico 24x24 reads picture"
  "jpeg sample.jpg 33x19 reads picture"
)

# The copies of libraries in qtbase's source, none of which the executable
# may link (the fields are explained in windows/deps/README.md): Qt compiles
# one while its configuration has the feature "uses" and not "system", and
# the dependency "for" stands in for it then. windows/check-bundled-copies
# reads the link map for them; the notices and check-notices take from here
# which of Qt's code is which copy. Debian's source lacks SQLite's copy.
bundled=(
  "src/3rdparty/zlib zlib ids=zlib system=system-zlib in=Qt5Core -system-zlib"
  "src/3rdparty/libpng libpng ids=libpng uses=png system=system-png in=Qt5Gui archive=libqtlibpng.a for=libpng -system-libpng"
  "src/3rdparty/libjpeg libjpeg-turbo ids=libjpeg uses=jpeg system=system-jpeg in=jpeg archive=libqtlibjpeg.a for=libjpeg -system-libjpeg"
  "src/3rdparty/pcre2 PCRE2 ids=pcre2,pcre2-sljit uses=regularexpression system=system-pcre2 in=Qt5Core archive=libqtpcre2.a for=pcre2 -system-pcre"
  "src/3rdparty/harfbuzz-ng HarfBuzz ids=harfbuzz-ng uses=harfbuzz system=system-harfbuzz in=Qt5Gui archive=libqtharfbuzz.a -system-harfbuzz or -no-harfbuzz"
  "src/3rdparty/double-conversion double-conversion ids=doubleconversion uses=doubleconversion system=system-doubleconversion in=Qt5Core for=doubleconversion -system-doubleconversion"
  "src/3rdparty/freetype FreeType ids=freetype,freetype-zlib,freetype-bdf,freetype-pcf uses=freetype system=system-freetype in=Qt5Gui archive=libqtfreetype.a -system-freetype or -no-freetype"
  "src/3rdparty/md4c md4c ids=md4c uses=textmarkdownreader system=system-textmarkdownreader in=Qt5Gui -libmd4c system or -no-libmd4c"
  "src/3rdparty/sqlite SQLite absent=debian -system-sqlite"
)
