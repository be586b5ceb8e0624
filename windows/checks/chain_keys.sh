#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The chain's cache keys (windows/steps/chain.sh, its own functions) on
# copies of this tree, changed one way each: a change that shapes what is
# built (a source, an option, a patch, a flag, a builder's code, the
# unpacking, a pinned toolchain .deb) makes that dependency's stage and the
# ones after it anew and keeps the ones before; a comment, moved code, a
# notice's or a check's fact rebuilds nothing. Also: every dependency file is
# in the build order, and each plugin a file lists has its facts.
# Usage: chain_keys.sh (silent and 0 when all pass)
set -euo pipefail
windows=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The stage keys of the tree at $1/windows, one "NAME KEY" line each, with
# the sources as today's files lock them, or as $2 moves one ("NAME IDENT").
# The toolchain is what the tree's sources.lock pins for this processor.
keys() {  # TREE [NAME IDENT]
  (
    ROOT=$1 CACHE=$1/cache LOG=$1/log RUN=()
    source "$ROOT/windows/steps/common.sh"
    source "$ROOT/windows/steps/deps.sh"
    source "$ROOT/windows/steps/chain.sh"
    declare -A dep_kind=() dep_ident=()
    for dep in "${DEPS_ORDER[@]}"; do dep_kind[$dep]=debian dep_ident[$dep]="$dep 1.0-1"; done
    [ -z "${2:-}" ] || dep_ident[${2%% *}]=$2
    chain_stages
    for dep in "${DEPS_ORDER[@]}"; do echo "$dep ${stage_of[$dep]##*-}"; done
  )
}

# The dependencies built before the first that BUILDER builds, in the
# build order.
before_builder() {  # BUILDER
  (
    source "$windows/steps/deps.sh"
    for dep in "${DEPS_ORDER[@]}"; do
      dep_load "$dep"
      [ "$builder" != "$1" ] || break
      echo "$dep"
    done
  ) | tr '\n' ' '
}

# NAME=what changed: each line of the table is a case; CHANGE edits the copy
# at $tree, SAME are the stages that keep their key ($(...) in it is run).
tree() { rm -rf "$work/tree" && mkdir -p "$work/tree" && cp -a "$windows" "$work/tree/windows"; }
before="libpng libjpeg pcre2 doubleconversion"
# A function of chain.sh taken out and put back at its end: the same code.
move_function() {  # FILE NAME
  python3 - "$@" <<'PY'
import re, sys
path, name = sys.argv[1:]
text = open(path).read()
m = re.search(r"^%s\(\) \{.*?^\}\n" % re.escape(name), text, re.M | re.S)
open(path, "w").write(text[:m.start()] + text[m.end():] + "\n" + m.group(0))
PY
}
# A pinned toolchain package at another version (a new Debian revision):
# its Version and the names of its .debs.
move_pin() {  # FILE PACKAGE
  sed -i -E "s/^( [0-9a-f]{64} [0-9]+ $2_[^_]*)_/\1+b9_/; /^Package: $2\$/,/^\$/s/^(Version: .*)/\1+b9/" "$1"
}
cases=(
  "a comment reworded|sed -i 's/^# Only the three libraries/# Just the three libraries/' \$tree/windows/deps/libwebp.sh|all"
  "a comment of the builders reworded|sed -i 's/^# Unpacks NAME.s source afresh/# Unpacks the source of NAME afresh/' \$tree/windows/steps/chain.sh|all"
  "the builders' code moved|move_function \$tree/windows/steps/chain.sh build_cmake|all"
  "the CMake builder's code|sed -i 's/cmake --build \"\$2\" -j\"\$JOBS\" \&\& cmake --install \"\$2\"/cmake --build \"\$2\" -j\"\$JOBS\" \&\& cmake --install \"\$2\" --strip/' \$tree/windows/steps/chain.sh|"
  "qtbase's prefix in its builder|sed -i 's#-prefix \"/usr/local/Qt-#-prefix \"/opt/Qt-#' \$tree/windows/steps/chain.sh|\$(before_builder qtbase)"
  "the Qt module builder's code|sed -i 's/make sub-src-qmake_all/make -k sub-src-qmake_all/' \$tree/windows/steps/chain.sh|\$(before_builder qt-module)"
  "the unpacking|sed -i 's/patch -d \"\$2\" -p1 --forward/patch -d \"\$2\" -p1 --forward --no-backup-if-mismatch/' \$tree/windows/steps/chain.sh|"
  "a pinned compiler version|move_pin \$tree/windows/sources.lock gcc-mingw-w64-x86-64-posix|"
  "a pinned binutils version|move_pin \$tree/windows/sources.lock binutils-mingw-w64-x86-64|"
  "a notice's fact|sed -i 's/^notice_skip=(contrib\/ tools\//notice_skip=(tools\//' \$tree/windows/deps/tiff.sh|all"
  "a check's sample|sed -i 's/sample.wbmp 35x11/sample.wbmp 36x11/' \$tree/windows/deps/qtimageformats.sh|all"
  "an option of libwebp|sed -i 's/-DWEBP_BUILD_EXTRAS=OFF/-DWEBP_BUILD_EXTRAS=ON/' \$tree/windows/deps/libwebp.sh|$before qtbase"
  "a plugin left out|sed -i -E 's/^(plugins=\"[a-z]+) [a-z]+ /\1 /' \$tree/windows/deps/qtimageformats.sh|$before qtbase libwebp tiff"
  "a patch of qtbase|echo ' ' >>\$tree/windows/patches/jpeg-read-only.patch|$before"
  "a qtbase plugin left out|sed -i 's/^plugins=\"windows windowsvista gif /plugins=\"windows windowsvista /' \$tree/windows/deps/qtbase.sh|$before"
  "a flag of every part|sed -i 's/^DEP_CFLAGS=\"-Os /DEP_CFLAGS=\"-O2 /' \$tree/windows/steps/flags.sh|"
  "the CMake toolchain file|echo '# changed' >>\$tree/windows/cmake/mingw-w64-x86_64.cmake|"
  "the targets of libjpeg|sed -i 's/^targets=(jpeg-static)/targets=(jpeg-static turbojpeg-static)/' \$tree/windows/deps/libjpeg.sh|libpng"
  "what libjpeg installs|sed -i 's/ include:source\/jerror.h)/)/' \$tree/windows/deps/libjpeg.sh|libpng"
  "how libpng is built|echo builder=qtbase >>\$tree/windows/deps/libpng.sh|"
  "the plugins list wrapped|sed -i 's/^plugins=\"windows windowsvista gif /plugins=\"windows windowsvista gif\\n  /' \$tree/windows/deps/qtbase.sh|all"
)
tree
base=$(keys "$work/tree")
[ "$(wc -l <<<"$base")" -eq "$(ls "$windows/deps" | wc -l)" ] || fail "keys for $(wc -l <<<"$base") stages"
for row in "${cases[@]}"; do
  IFS='|' read -r what change same <<<"$row"
  tree
  eval "${change//\$tree/$work/tree}"
  got=$(keys "$work/tree")
  # The change may not have applied: then the table, not the code, is wrong.
  diff -rq "$windows" "$work/tree/windows" >/dev/null && fail "$what: the change did not change the tree"
  [ "$same" != all ] || same=$(awk '{print $1}' <<<"$base" | tr '\n' ' ')
  same=$(eval "echo \"$same\"")
  while read -r dep key; do
    old=$(awk -v d="$dep" '$1 == d {print $2}' <<<"$base")
    if [[ " $same " == *" $dep "* ]]; then
      [ "$key" = "$old" ] || fail "$what: the stage of $dep is built anew"
    else
      [ "$key" != "$old" ] || fail "$what: the stage of $dep is reused"
    fi
  done <<<"$got"
done

# A file that the build cannot take stops it before anything is built, with
# one line: CHANGE|the line after ERROR:.
stops=(
  "sed -i '/^  \"wbmp qwbmp /d' \$tree/windows/deps/qtimageformats.sh|windows/deps/qtimageformats.sh lists wbmp in plugins but has no line for it in plugin_facts: add one (name, archive, class, interface, keys)"
  "sed -i 's/^plugins=\"windows /plugins=\"/' \$tree/windows/deps/qtbase.sh|windows/deps/qtbase.sh: the windows plugin cannot be left out of qtbase; put it back in plugins"
)
for row in "${stops[@]}"; do
  IFS='|' read -r change want <<<"$row"
  tree
  eval "${change//\$tree/$work/tree}"
  rc=0
  out=$(keys "$work/tree" 2>&1) || rc=$?
  line=$(grep ' ERROR: ' <<<"$out" | sed 's/.* ERROR: //' || true)
  [ "$rc" -ne 0 ] && [ "$(grep -c ' ERROR: ' <<<"$out")" -eq 1 ] && [ "$line" = "$want" ] ||
    fail "$change: wanted one line \"$want\", got (status $rc): $out"
done

# The switch that leaves a plugin out of qtbase is what it is built with.
tree
sed -i 's/^plugins="windows windowsvista gif /plugins="windows windowsvista /' "$work/tree/windows/deps/qtbase.sh"
without_gif=$(keys "$work/tree" | grep '^qtbase ')
sed -i 's/ -no-gif"/ -no-feature-gif"/' "$work/tree/windows/deps/qtbase.sh"
[ "$(keys "$work/tree" | grep '^qtbase ')" != "$without_gif" ] ||
  fail "the switch of a plugin left out changed: the stage of qtbase is reused"

# A moved source, without editing a file.
tree
got=$(keys "$work/tree" "tiff tiff 1.0-2")
[ "$(grep -v '^tiff \|^qtimageformats ' <<<"$got")" = "$(grep -v '^tiff \|^qtimageformats ' <<<"$base")" ] ||
  fail "tiff's source moved: a stage before it is built anew"
[ "$(grep '^tiff \|^qtimageformats ' <<<"$got")" != "$(grep '^tiff \|^qtimageformats ' <<<"$base")" ] ||
  fail "tiff's source moved: its stage is reused"

# What a stage records of its inputs is all its key is made of: the toolchain's
# pins and the code are in the first one's.
inputs=$(
  ROOT=$work/tree CACHE=$work/tree/cache LOG=$work/tree/log RUN=()
  source "$ROOT/windows/steps/common.sh"
  source "$ROOT/windows/steps/deps.sh"
  source "$ROOT/windows/steps/chain.sh"
  declare -A dep_kind=() dep_ident=()
  for dep in "${DEPS_ORDER[@]}"; do dep_kind[$dep]=debian dep_ident[$dep]="$dep 1.0-1"; done
  first=${DEPS_ORDER[0]}
  dep_load "$first"
  { stage_inputs "$first" "$(toolchain_inputs | key_of)"; toolchain_inputs; }
)
arch=$(dpkg --print-architecture)
for want in "$(sed -n "s/^ \([0-9a-f]\{64\}\) [0-9]* \(gcc-mingw-w64-x86-64-posix_.*_$arch\.deb\)\$/\1  \2/p" "$windows/sources.lock")" \
  "unpack ()" "build_stage ()" "build_cmake ()" "declare -a HARDENING_FLAGS"; do
  [ -n "$want" ] && grep -qF -- "$want" <<<"$inputs" || fail "a stage's inputs.txt lacks \"$want\""
done

# Pruning: a stage unused for 14 days goes, one in use stays, and so does a
# half-moved stage until it is a day old.
(
  CACHE=$work/cache
  source "$windows/steps/deps.sh"
  source "$windows/steps/chain.sh"
  CHAIN_DIR=$work/chain
  mkdir -p "$CHAIN_DIR"/{libpng-old,libpng-new,.qtbase-killed,.qtbase-moving}
  touch -d '15 days ago' "$CHAIN_DIR/libpng-old/stamp"
  touch "$CHAIN_DIR/libpng-new/stamp"
  touch -d '2 days ago' "$CHAIN_DIR/.qtbase-killed"
  prune_stages
  [ "$(cd "$CHAIN_DIR" && ls -A | sort | tr '\n' ' ')" = ".qtbase-moving libpng-new " ] ||
    { echo "FAIL: pruning left $(cd "$CHAIN_DIR" && ls -A | tr '\n' ' ')"; exit 1; }
) || failures=$((failures + 1))

# Every file is a dependency of the order, and each listed plugin has its facts.
names=$(bash "$windows/steps/deps.sh" names | sort)
files=$(cd "$windows/deps" && ls -- *.sh | sed 's/\.sh$//' | sort)
[ "$names" = "$files" ] || fail "windows/deps/ holds $(echo $files), the build order names $(echo $names)"
out=$(/usr/bin/python3 "$windows/checks/imageformats/expected.py" plugins 2>&1) || fail "expected.py plugins: $out"

# The Python checks see each value as the build does, whatever bytes it holds
# (deps.py reads the files through deps.sh dump).
tree
first=$(bash "$windows/steps/deps.sh" names | head -n 1)
echo "notice_texts+=(\$'two\\nlines\\tand a tab' '' 'a\\\\0b')" >>"$work/tree/windows/deps/$first.sh"
out=$(/usr/bin/python3 - "$work/tree/windows/steps" "$first" <<'PY' 2>&1
import sys
sys.path.insert(0, sys.argv[1])
import deps
got = deps.load()[sys.argv[2]].get("notice_texts")[-3:]
print("same" if got == ["two\nlines\tand a tab", "", "a\\\\0b"] else repr(got))
PY
) || true
[ "$out" = same ] || fail "a value with a newline, a tab, backslashes, an empty one: deps.py read $out"

[ "$failures" -eq 0 ] || { echo "chain_keys: $failures failed"; exit 1; }
