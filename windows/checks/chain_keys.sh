#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The chain's cache keys (windows/steps/chain.sh, its own functions) on
# copies of this tree, changed one way each: a change that shapes what is
# built (a source, an option, a patch, a flag, a builder's code, the
# unpacking, a pinned toolchain .deb) makes that dependency's stage and the
# ones after it anew and keeps the ones before; a comment, moved code, a
# notice's or a check's fact rebuilds nothing. Also: every dependency file is
# in the build order, and each plugin a file lists has its facts. Which file
# each case edits, and which stages it keeps, follows from the dependency
# files and the build order (the first dependency with a patch, those before
# it), so the cases hold for any chain these files describe.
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

# The dependencies for whose loaded fields the bash test TEST holds, in
# the build order (dep_load's fields, and $dep, its name).
deps_where() {  # TEST
  (
    source "$windows/steps/deps.sh"
    for dep in "${DEPS_ORDER[@]}"; do
      dep_load "$dep"
      ! eval "$1" || echo "$dep"
    done
  )
}
first_where() { deps_where "$1" | sed -n 1p; }
last_where() { deps_where "$1" | tail -n 1; }
# What the bash words WORDS say after dep_load of NAME.
field_of() {  # NAME WORDS
  (source "$windows/steps/deps.sh" && dep_load "$1" && eval "echo $2")
}
# The dependencies before NAME in the build order.
before() {  # NAME
  bash "$windows/steps/deps.sh" names | sed "/^$1\$/,\$d" | tr '\n' ' '
}
# The dependencies built before the first that BUILDER builds.
before_builder() {  # BUILDER
  before "$(first_where "[ \"\$builder\" = $1 ]")"
}
# Appends bash to a dependency file of the copy, which dep_load runs after the
# file's own assignments: a field changed as an edit of the file would.
append() {  # NAME CODE
  printf '%s\n' "$2" >>"$work/tree/windows/deps/$1.sh"
}
# A comment of a dependency file, its first besides the license's, reworded.
reword_comment() {  # FILE
  awk '!done && /^# / && !/^# SPDX/ { sub(/^# /, "# Reworded: "); done = 1 } 1' "$1" >"$1.new" &&
    mv "$1.new" "$1"
}

# NAME=what changed: each line of the table is a case; CHANGE edits the copy
# at $tree, SAME are the stages that keep their key ($(...) in it is run).
tree() { rm -rf "$work/tree" && mkdir -p "$work/tree" && cp -a "$windows" "$work/tree/windows"; }
# The dependencies the cases edit, as the files say.
first=$(first_where true)
last=$(last_where true)
qt=$(first_where '[ "$builder" = qtbase ]')
module=$(last_where '[ "$builder" = qt-module ] && [ -n "$plugins" ]')
with_options=$(last_where '[ "$builder" = cmake ] && [ ${#options[@]} -gt 0 ]')
with_patch=$(first_where '[ ${#patches[@]} -gt 0 ]')
first_patch=$(field_of "$with_patch" '${patches[0]}')
with_targets=$(first_where '[ ${#targets[@]} -gt 0 ]')
with_install=$(first_where '[ ${#install[@]} -gt 0 ]')
with_notice=$(first_where '[ ${#notice_skip[@]} -gt 0 ]')
with_samples=$(first_where '[ ${#samples[@]} -gt 0 ]')
# Qt's plugins: the first that a configure switch leaves out, with it, and the
# first that none does.
read -r qt_plugin qt_switch < <(field_of "$qt" '$(for r in "${plugin_facts[@]}"; do read -r n _ _ _ _ s <<<"$r"; [[ -z $s || " $plugins " != *" $n "* ]] || { echo "$n $s"; break; }; done)')
qt_fixed=$(field_of "$qt" '$(for r in "${plugin_facts[@]}"; do read -r n _ _ _ _ s <<<"$r"; [[ -n $s || " $plugins " != *" $n "* ]] || { echo "$n"; break; }; done)')
module_plugin=$(field_of "$module" '${plugins##* }')
for v in first last qt module with_options with_patch first_patch with_targets with_install with_notice \
  with_samples qt_plugin qt_switch qt_fixed module_plugin; do
  [ -n "${!v}" ] || fail "the dependency files give no $v for the cases below"
done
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
  "a comment reworded|reword_comment \$tree/windows/deps/$last.sh|all"
  "a comment of the builders reworded|sed -i 's/^# Unpacks NAME.s source afresh/# Unpacks the source of NAME afresh/' \$tree/windows/steps/chain.sh|all"
  "the builders' code moved|move_function \$tree/windows/steps/chain.sh build_cmake|all"
  "the CMake builder's code|sed -i 's/cmake --build \"\$2\" -j\"\$JOBS\" \&\& cmake --install \"\$2\"/cmake --build \"\$2\" -j\"\$JOBS\" \&\& cmake --install \"\$2\" --strip/' \$tree/windows/steps/chain.sh|\$(before_builder cmake)"
  "qtbase's prefix in its builder|sed -i 's#-prefix \"/usr/local/Qt-#-prefix \"/opt/Qt-#' \$tree/windows/steps/chain.sh|\$(before_builder qtbase)"
  "the Qt module builder's code|sed -i 's/make sub-src-qmake_all/make -k sub-src-qmake_all/' \$tree/windows/steps/chain.sh|\$(before_builder qt-module)"
  "the unpacking|sed -i 's/patch -d \"\$2\" -p1 --forward/patch -d \"\$2\" -p1 --forward --no-backup-if-mismatch/' \$tree/windows/steps/chain.sh|"
  "a pinned compiler version|move_pin \$tree/windows/sources.lock gcc-mingw-w64-x86-64-posix|"
  "a pinned binutils version|move_pin \$tree/windows/sources.lock binutils-mingw-w64-x86-64|"
  "a notice's fact of $with_notice|append $with_notice 'notice_skip+=(added/)'|all"
  "a check's sample of $with_samples|append $with_samples 'samples+=(\"added sample.added 1x1 reads picture\")'|all"
  "an option of $with_options|append $with_options 'options+=(-DADDED=ON)'|\$(before $with_options)"
  "a plugin of $module left out|append $module 'w=(\$plugins); plugins=\"\${w[*]:1}\"'|\$(before $module)"
  "a patch of $with_patch|echo ' ' >>\$tree/windows/patches/$first_patch|\$(before $with_patch)"
  "a plugin of $qt left out|append $qt 'w=(\$plugins); plugins=\" \${w[*]} \"; plugins=\${plugins/ $qt_plugin / }'|\$(before $qt)"
  "a flag of every part|sed -i 's/^DEP_CFLAGS=\"-Os /DEP_CFLAGS=\"-O2 /' \$tree/windows/steps/flags.sh|"
  "the CMake toolchain file|echo '# changed' >>\$tree/windows/cmake/mingw-w64-x86_64.cmake|"
  "the targets of $with_targets|append $with_targets 'targets+=(added-target)'|\$(before $with_targets)"
  "what $with_install installs|append $with_install 'install=(\"\${install[@]:1}\")'|\$(before $with_install)"
  "how $first is built|append $first builder=qtbase|"
  "the plugins list of $qt wrapped|append $qt 'w=(\$plugins); plugins=\$(printf \"%s\\n  %s\" \"\${w[0]}\" \"\${w[*]:1}\")'|all"
)
tree
base=$(keys "$work/tree")
[ "$(wc -l <<<"$base")" -eq "$(cd "$windows/deps" && ls -- *.sh | wc -l)" ] || fail "keys for $(wc -l <<<"$base") stages"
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
  "append $module 'for i in \"\${!plugin_facts[@]}\"; do if [[ \${plugin_facts[i]} == \"$module_plugin \"* ]]; then unset \"plugin_facts[i]\"; fi; done'|windows/deps/$module.sh lists $module_plugin in plugins but has no line for it in plugin_facts: add one (name, archive, class, interface, keys)"
  "append $qt 'w=(\$plugins); plugins=\" \${w[*]} \"; plugins=\${plugins/ $qt_fixed / }'|windows/deps/$qt.sh: the $qt_fixed plugin cannot be left out of qtbase; put it back in plugins"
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
append "$qt" "w=(\$plugins); plugins=\" \${w[*]} \"; plugins=\${plugins/ $qt_plugin / }"
without=$(keys "$work/tree" | grep "^$qt ")
sed -i "s/ $qt_switch\"/ $qt_switch-changed\"/" "$work/tree/windows/deps/$qt.sh"
grep -q -- " $qt_switch-changed\"" "$work/tree/windows/deps/$qt.sh" || fail "the switch $qt_switch is not in windows/deps/$qt.sh as the case edits it"
[ "$(keys "$work/tree" | grep "^$qt ")" != "$without" ] ||
  fail "the switch of a plugin left out changed: the stage of $qt is reused"

# A moved source, without editing a file: each dependency's in turn.
tree
for dep in $(bash "$windows/steps/deps.sh" names); do
  got=$(keys "$work/tree" "$dep $dep 1.0-2")
  kept=$(before "$dep")
  while read -r name key; do
    old=$(awk -v d="$name" '$1 == d {print $2}' <<<"$base")
    if [[ " $kept " == *" $name "* ]]; then
      [ "$key" = "$old" ] || fail "$dep's source moved: the stage of $name, before it, is built anew"
    else
      [ "$key" != "$old" ] || fail "$dep's source moved: the stage of $name is reused"
    fi
  done <<<"$got"
done

# What a stage records of its inputs is all its key is made of: the toolchain's
# pins and the code are in the first one's.
inputs=$(
  ROOT=$work/tree CACHE=$work/tree/cache LOG=$work/tree/log RUN=()
  source "$ROOT/windows/steps/common.sh"
  source "$ROOT/windows/steps/deps.sh"
  source "$ROOT/windows/steps/chain.sh"
  declare -A dep_kind=() dep_ident=()
  for dep in "${DEPS_ORDER[@]}"; do dep_kind[$dep]=debian dep_ident[$dep]="$dep 1.0-1"; done
  dep_load "$first"
  { stage_inputs "$first" "$(toolchain_inputs | key_of)"; toolchain_inputs; }
)
# The function the first dependency's builder calls first.
first_code=$(
  CACHE=$work/cache
  source "$windows/steps/deps.sh"
  source "$windows/steps/chain.sh"
  dep_load "$first"
  echo "${BUILDER_CODE[$builder]%% *}"
)
arch=$(dpkg --print-architecture)
for want in "$(sed -n "s/^ \([0-9a-f]\{64\}\) [0-9]* \(gcc-mingw-w64-x86-64-posix_.*_$arch\.deb\)\$/\1  \2/p" "$windows/sources.lock")" \
  "unpack ()" "build_stage ()" "$first_code ()" "declare -a HARDENING_FLAGS"; do
  [ -n "$want" ] && grep -qF -- "$want" <<<"$inputs" || fail "a stage's inputs.txt lacks \"$want\""
done

# Pruning: a stage unused for 14 days goes, one in use stays, and so does a
# half-moved stage until it is a day old.
(
  CACHE=$work/cache
  source "$windows/steps/deps.sh"
  source "$windows/steps/chain.sh"
  CHAIN_DIR=$work/chain
  mkdir -p "$CHAIN_DIR"/{"$first-old","$first-new",".$last-killed",".$last-moving"}
  touch -d '15 days ago' "$CHAIN_DIR/$first-old/stamp"
  touch "$CHAIN_DIR/$first-new/stamp"
  touch -d '2 days ago' "$CHAIN_DIR/.$last-killed"
  prune_stages
  [ "$(cd "$CHAIN_DIR" && ls -A | LC_ALL=C sort | tr '\n' ' ')" = "$(printf '%s\n' ".$last-moving" "$first-new" | LC_ALL=C sort | tr '\n' ' ')" ] ||
    { echo "FAIL: pruning left $(cd "$CHAIN_DIR" && ls -A | tr '\n' ' ')"; exit 1; }
) || failures=$((failures + 1))

# Every file is a dependency of the order, and each listed plugin has its facts.
names=$(bash "$windows/steps/deps.sh" names | sort)
files=$(cd "$windows/deps" && ls -- *.sh | sed 's/\.sh$//' | sort)
[ "$names" = "$files" ] || fail "windows/deps/ holds $(echo $files), the build order names $(echo $names)"
out=$(/usr/bin/python3 "$windows/checks/exe/expected.py" plugins 2>&1) || fail "expected.py plugins: $out"

# The Python checks see each value as the build does, whatever bytes it holds
# (winbuild/deps.py reads the files through deps.sh dump).
tree
echo "notice_texts+=(\$'two\\nlines\\tand a tab' '' 'a\\\\0b')" >>"$work/tree/windows/deps/$first.sh"
out=$(/usr/bin/python3 - "$work/tree/windows" "$first" <<'PY' 2>&1
import sys
sys.path.insert(0, sys.argv[1])
from winbuild import deps, errors
with errors.exits():
    got = deps.load()[sys.argv[2]].get("notice_texts")[-3:]
print("same" if got == ["two\nlines\tand a tab", "", "a\\\\0b"] else repr(got))
PY
) || true
[ "$out" = same ] || fail "a value with a newline, a tab, backslashes, an empty one: winbuild/deps.py read $out"

# A plugin listed whose library's dependency is not in the build order: one
# line says which, where the Python checks read the plugins' links.
tree
read -r linked_module linked_dep < <(/usr/bin/python3 - "$windows" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from winbuild import deps, errors
with errors.exits():
    print(next(f"{d.name} {c.stands_in}" for d in deps.load().values() for c in d.copies()
               if c.plugin in d.plugins() and c.stands_in and not c.system))
PY
)
sed -i -E "s/^(DEPS_ORDER=\(.*) $linked_dep([ )])/\1\2/" "$work/tree/windows/steps/deps.sh"
rc=0
out=$(/usr/bin/python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); from winbuild import deps, errors
with errors.exits(): deps.plugin_links()' "$work/tree/windows" 2>&1) || rc=$?
want="windows/deps/$linked_module.sh names the dependency $linked_dep, which is not in DEPS_ORDER (windows/steps/deps.sh)"
[ "$rc" -ne 0 ] && [ "$out" = "$want" ] || fail "$linked_dep out of the build order: wanted one line \"$want\", got (status $rc): $out"

# A dependency made from the template: it sets every field, its least LOCK
# paragraph is read, and the chain takes it as a stage of its own, after the
# first and before the rest.
template=$windows/deps/TEMPLATE.sh.in
for field in $(source "$windows/steps/deps.sh" && echo "${DEP_FIELDS[@]}"); do
  grep -q "^$field=" "$template" || fail "the template does not set $field"
done
tree
sed 's/@NAME@/added/g; s/@SOURCE@/added-source/g' "$template" >"$work/tree/windows/deps/added.sh"
sed -i -E "s/^(DEPS_ORDER=\($first) /\1 added /" "$work/tree/windows/steps/deps.sh"
got=$(keys "$work/tree" 2>&1) || fail "a dependency made from the template: $got"
[ "$(awk '{print $1}' <<<"$got" | tr '\n' ' ')" = "$first added $(bash "$windows/steps/deps.sh" names | sed 1d | tr '\n' ' ')" ] ||
  fail "a dependency made from the template, after $first: the stages are $(awk '{print $1}' <<<"$got" | tr '\n' ' ')"
while read -r dep key; do
  old=$(awk -v d="$dep" '$1 == d {print $2}' <<<"$base")
  if [ "$dep" = "$first" ]; then
    [ "$key" = "$old" ] || fail "a dependency made from the template: the stage of $first, before it, is built anew"
  else
    [ "$key" != "$old" ] || fail "a dependency made from the template: the stage of $dep is reused"
  fi
done <<<"$got"
out=$(/usr/bin/python3 -c 'import sys; sys.path.insert(0, sys.argv[1]); from winbuild import deps, errors
with errors.exits(): print(deps.load()["added"].locked().name)' "$work/tree/windows" 2>&1) || true
[ "$out" = added-source ] || fail "a dependency made from the template: its lock reads as $out"

[ "$failures" -eq 0 ] || { echo "chain_keys: $failures failed"; exit 1; }
