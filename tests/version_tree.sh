#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# scripts/lib/version --tree, which the Windows build records and
# scripts/release holds against HEAD, in a small clone of its own: the tree
# as git would commit it, edits that git status hides included, ignored files
# left out; and one line and a failure where the tree cannot be known, never
# a tree it made up.
# Usage: tests/version_tree.sh
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
ok() { echo "  ok    $1"; passed=$((passed + 1)); }
fail() { echo "  FAIL  $1"; failed=$((failed + 1)); }
g() { git -C "$repo" -c user.name=t -c user.email=t@example.org -c commit.gpgsign=false "$@"; }

# A clone with the script where the project keeps it, an ignored build
# folder and a folder that a sparse checkout leaves out.
repo=$work/repo
mkdir -p "$repo/scripts/lib" "$repo/src" "$repo/docs"
cp "$top/scripts/lib/version" "$repo/scripts/lib/version"
printf '/build*/\n' >"$repo/.gitignore"
echo 'int main() {}' >"$repo/src/main.cpp"
echo 'Hilfe' >"$repo/docs/hilfe.txt"
git init -q "$repo" && g add -A && g commit -qm one || exit 1
head_tree="tree $(g rev-parse 'HEAD^{tree}')"

# The tree that git commits of a plain copy of the work tree, in a clone
# of its own with nothing in its index: what --tree must print.
copy_tree() {
    rm -rf "$work/copy" && mkdir "$work/copy" && git init -q "$work/copy" &&
        tar -C "$repo" --exclude=./.git -c . | tar -C "$work/copy" -x &&
        git -C "$work/copy" add -A && echo "tree $(git -C "$work/copy" write-tree)"
}

index_sum() { { sha256sum <"$repo/.git/index"; } 2>/dev/null; }

# case_ NAME SET-UP UNDO EXPECT: --tree ($run) after SET-UP in the clone,
# then UNDO. EXPECT: head (HEAD's tree), other (another tree: that of a plain
# copy), =TEXT (TEXT), or fails (one line on stderr, nothing on stdout, a
# non-zero exit).
case_() {
    local name=$1 setup=$2 undo=$3 expect=$4 out err rc=0 index_before index_after wanted=
    (cd "$repo" && eval "$setup") || { fail "$name: the set-up failed"; return; }
    index_before=$(index_sum)
    out=$(cd "$work" && "$run" --tree 2>"$work/err") || rc=$?
    err=$(cat "$work/err")
    index_after=$(index_sum)
    case $expect in
        head | other) wanted=$(copy_tree) ;;
        =*) wanted=${expect#=} ;;
    esac
    (cd "$repo" && eval "$undo") || fail "$name: undoing the set-up failed"
    if [ "$index_before" != "$index_after" ]; then
        fail "$name: --tree changed the clone's index"
    elif [ "$expect" = fails ]; then
        if [ "$rc" -ne 0 ] && [ -z "$out" ] && [ "$(wc -l <<<"$err")" -eq 1 ] && [[ $err == "version: "* ]]; then
            ok "$name: exit $rc, $err"
        else
            fail "$name: wanted one line on stderr and a failure, got exit $rc, stdout \"$out\", stderr \"$err\""
        fi
    elif [ "$expect" = head ] && [ "$wanted" != "$head_tree" ]; then
        fail "$name: a plain copy's tree is $wanted, not HEAD's $head_tree"
    elif [ "$expect" = other ] && [ "$wanted" = "$head_tree" ]; then
        fail "$name: a plain copy's tree is HEAD's, so the case shows nothing"
    elif [ "$rc" -eq 0 ] && [ "$out" = "$wanted" ] && [ -z "$err" ]; then
        ok "$name: $out"
    else
        fail "$name: wanted $wanted, got exit $rc, \"$out\", stderr \"$err\""
    fi
}

run=$repo/scripts/lib/version
case_ "a clean clone" : : head
case_ "an ignored file" "mkdir -p build-windows && echo x >build-windows/a.exe" "rm -r build-windows" head
case_ "an edit" "echo '// more' >>src/main.cpp" "g checkout -q src/main.cpp" other
case_ "an untracked file that is not ignored" "echo new >src/new.cpp" "rm src/new.cpp" other
case_ "a deleted file" "rm docs/hilfe.txt" "g checkout -q docs/hilfe.txt" other
case_ "an edit git status hides (assume-unchanged)" \
    "g update-index --assume-unchanged src/main.cpp && echo '// more' >>src/main.cpp" \
    "g update-index --no-assume-unchanged src/main.cpp && g checkout -q src/main.cpp" other
case_ "an edit git status hides (skip-worktree)" \
    "g update-index --skip-worktree src/main.cpp && echo '// more' >>src/main.cpp" \
    "g update-index --no-skip-worktree src/main.cpp && g checkout -q src/main.cpp" other
# The paths a sparse checkout leaves out are not in the tree it holds.
for sparse in "" --sparse-index; do
    case_ "a sparse checkout (cone${sparse:+, $sparse}) without docs/" \
        "g sparse-checkout set --cone $sparse scripts src" "g sparse-checkout disable" other
done
case_ "a .git file that names no git folder" \
    "mv .git ../git-away && echo 'gitdir: /nonexistent' >.git" "rm .git && mv ../git-away .git" fails
case_ "an unreadable .git folder inside another clone" \
    "mv .git ../git-away && mkdir .git && git -C .. init -q" "rm -rf .git ../.git && mv ../git-away .git" fails
mkdir "$work/bin"
for tool in bash env dirname sed cat rm mktemp head; do ln -s "$(command -v "$tool")" "$work/bin/$tool"; done
without_git() { PATH=$work/bin "$repo/scripts/lib/version" "$@"; }
run=without_git
case_ "no git installed" : : fails

# A worktree reads its tree through its own git folder; with that out of
# reach, as in a build root that sees only the worktree, it cannot.
g worktree add -q "$work/wt" 2>/dev/null || fail "git worktree add failed"
run=$work/wt/scripts/lib/version
case_ "a worktree" : : head
case_ "a worktree whose git folder is out of reach" "mv .git ../git-away" "mv ../git-away .git" fails

# A sources archive: no git, a VERSION file; and a folder with neither.
mkdir "$work/archive"
g archive HEAD | tar -x -C "$work/archive"
run=$work/archive/scripts/lib/version
version="Version: v1
Commit: $(g rev-parse HEAD)
Commit-Time: 1"
case_ "a sources archive" "echo '$version' >../archive/VERSION" "rm ../archive/VERSION" \
    "=the sources archive of commit $(g rev-parse HEAD)"
case_ "a folder with neither git nor VERSION" : : fails

echo "version_tree: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
