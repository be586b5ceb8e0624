#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# A release is exactly its commit's: the executable that scripts/build-windows
# built and scripts/test-windows passed, in a clone of this tree, then a change
# that makes it not that commit's (a commit after the build, an edit that git
# status hides, bytes other than those built, a record of a tree that could
# not be known or that changed during the build): scripts/release refuses each
# with one line that names the cause, and makes nothing.
# Usage: windows/checks/release_commit.sh (after scripts/test-windows)
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
exe=Sonavi-Voreinstellungen.exe
record=$top/build-windows/source-tree.txt
built=$(sed -n 's/^Tree-Before-Build: //p' "$record" 2>/dev/null)
[[ $built == "tree "* ]] ||
    { echo "release_commit: $record names no tree it was built from; run scripts/build-windows first"; exit 1; }
passed=0 failed=0

# case_ NAME SET-UP CAUSE: SET-UP runs in a fresh clone with the built files;
# the release must fail with one line holding CAUSE, and make no dist/.
case_() {
    local name=$1 setup=$2 cause=$3 clone=$work/clone out rc=0
    rm -rf "$clone"
    git clone --quiet "$top" "$clone"
    mkdir -p "$clone/build-windows/test-windows"
    for file in "$exe" source-tree.txt test-windows/passed.sha256; do
        cp "$top/build-windows/$file" "$clone/build-windows/$file"
    done
    if ! (cd "$clone" && eval "$setup"); then
        echo "  FAIL  $name: the set-up failed"; failed=$((failed + 1)); return
    fi
    out=$("$clone/scripts/release" 2>&1) || rc=$?
    if [ "$rc" -ne 0 ] && [ "$(wc -l <<<"$out")" -eq 1 ] && [[ $out == *"$cause"* ]] && [ ! -e "$clone/dist" ]; then
        echo "  ok    $name: $out (exit $rc)"; passed=$((passed + 1))
    else
        echo "  FAIL  $name: wanted one line with \"$cause\", a failure and no dist/; got (exit $rc$([ ! -e "$clone/dist" ] || echo ", dist/ made")): $out"
        failed=$((failed + 1))
    fi
}

edit="sed -i 's/Ja, löschen!/Ja, jetzt löschen!/' src/dialog.ui"
git_ci="git -c user.name=CI -c user.email=ci@example.org"
# The tree that the dialog's edit gives, for a record of an edit during the build.
edited=$(cd "$work" && git clone --quiet "$top" edited && cd edited && eval "$edit" && scripts/lib/version --tree)
[[ $edited == "tree "* ]] || { echo "release_commit: the tree of an edited clone cannot be known: $edited"; exit 1; }

case_ "a commit after the build" "$edit && $git_ci commit --quiet -am 'Ja, jetzt löschen!'" \
    "was built from $built, but HEAD is tree "
for mark in assume-unchanged skip-worktree; do
    case_ "an edit that git status hides (--$mark)" "git update-index --$mark src/dialog.ui && $edit" \
        "the work tree differs from HEAD (src/dialog.ui), which git status does not show"
done
# Other bytes, passed by the tests, but not those the build recorded.
case_ "an executable other than the one built" \
    "echo >>build-windows/$exe && sha256sum <build-windows/$exe | cut -c1-64 >build-windows/test-windows/passed.sha256" \
    "build-windows/$exe is not the file that was built (SHA-256 "
case_ "a tree that could not be known" \
    "sed -i 's#^Tree-\(Before\|After\)-Build: .*#Tree-\1-Build: unknown (version: the tree of /wt cannot be known: not a git repository: /repo/.git/worktrees/wt)#' build-windows/source-tree.txt" \
    "the tree that build-windows/$exe was built from could not be known (version: the tree of /wt cannot be known"
case_ "an edit during the build" \
    "sed -i 's|^Tree-After-Build: .*|Tree-After-Build: $edited|' build-windows/source-tree.txt" \
    "the tree changed while build-windows/$exe was built, from $built to $edited"

echo "release_commit: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
