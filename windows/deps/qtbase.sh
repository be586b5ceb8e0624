# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# qtbase: Qt's Core, Gui and Widgets with the Windows platform plugin, the
# Windows styles and the gif, ico and jpeg image formats, as static libraries.
#
# Source: Debian source package qtbase-opensource-src, as windows/sources.lock
# names it, with windows/patches/ applied. Needs zlib and the libraries built
# before it: libpng, libjpeg-turbo, PCRE2 and double-conversion.
#
# Not link-time optimisation: Debian's mingw-w64 GCC 12 stops with an
# internal compiler error (in binds_to_current_def_p) when it links this Qt
# with -flto.

qtbase_source=(debian qtbase-opensource-src)
# The jpeg plugin reads only: libjpeg's encoder would add 200 KB that this
# program never runs.
qtbase_patches=("$ROOT"/windows/patches/{jpeg-read-only,windowsvista-style-features}.patch)

# Debian's qtbase source lacks the Wintab header, hence no tablet events, and
# Direct2D is left out for the same reason (no third-party headers for it).
qtbase_options=(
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

qtbase_build() {  # SRC BUILD
  # Qt is installed into the cache, but the prefix compiled into it is Qt's
  # default, so the executable does not carry this cache's path.
  local version
  version=$(sed -n 's/^MODULE_VERSION = //p' "$1/.qmake.conf")
  [ -n "$version" ] || { echo "no MODULE_VERSION in $1/.qmake.conf" >&2; return 1; }
  "$1/configure" -prefix "/usr/local/Qt-$version" -extprefix "$PREFIX" "${qtbase_options[@]}" \
    -I "$PREFIX/include" -L "$PREFIX/lib" \
    "QMAKE_CFLAGS+=$(prefix_map_flags "$1" "$2")" \
    "QMAKE_CXXFLAGS+=$(prefix_map_flags "$1" "$2")" &&
    make -j"$JOBS" && make install
}
