#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The name scripts/lib/version gives a release, in a small clone of its own:
# an annotated tag vMAJOR.MINOR.PATCH at HEAD names it; a lightweight tag, a
# tag of another form or one on another commit leaves it a snapshot of its
# commit; two release tags on one commit fail with one line. A sources
# archive is named by the VERSION file that scripts/release writes into it.
# Usage: tests/version_name.sh
set -uo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
passed=0 failed=0
ok() { echo "  ok    $1"; passed=$((passed + 1)); }
fail() { echo "  FAIL  $1"; failed=$((failed + 1)); }
g() { git -C "$repo" -c user.name=t -c user.email=t@example.org -c commit.gpgsign=false -c tag.gpgsign=false "$@"; }

# Two commits, so that HEAD has a parent to tag.
repo=$work/repo
mkdir -p "$repo/scripts/lib"
cp "$top/scripts/lib/version" "$repo/scripts/lib/version"
echo one >"$repo/file"
git init -q "$repo" && g add -A && g commit -qm one && echo two >"$repo/file" && g commit -qam two || exit 1
head=$(g rev-parse HEAD)
snapshot=snapshot-${head:0:12}

# expect NAME WANTED COMMAND...: COMMAND prints WANTED (snapshot: HEAD's
# snapshot name) and nothing on stderr, or with WANTED "fails" prints one
# line on stderr, nothing on stdout, and fails.
expect() {
    local name=$1 wanted=$2 out err rc=0
    shift 2
    [ "$wanted" != snapshot ] || wanted=$snapshot
    out=$("$@" 2>"$work/err") || rc=$?
    err=$(cat "$work/err")
    if [ "$wanted" = fails ]; then
        if [ "$rc" -ne 0 ] && [ -z "$out" ] && [ "$(wc -l <<<"$err")" -eq 1 ] && [[ $err == "version: "* ]]; then
            ok "$name: exit $rc, $err"
        else
            fail "$name: wanted one line on stderr and a failure, got exit $rc, stdout \"$out\", stderr \"$err\""
        fi
    elif [ "$rc" -eq 0 ] && [ "$out" = "$wanted" ] && [ -z "$err" ]; then
        ok "$name: $out"
    else
        fail "$name: wanted $wanted, got exit $rc, \"$out\", stderr \"$err\""
    fi
}

# The tags of each case, made afresh (git tag arguments, ";" between two),
# and the name it gives.
while IFS='|' read -r name tags wanted; do
    g tag -l | while read -r t; do g tag -d "$t" >/dev/null; done
    IFS=';' read -ra made <<<"$tags"
    for t in "${made[@]}"; do
        # shellcheck disable=SC2086 # the arguments of one git tag
        g tag $t || fail "$name: git tag $t failed"
    done
    expect "$name" "$wanted" "$repo/scripts/lib/version"
done <<'CASES'
no tag||snapshot
an annotated v1.2.3 at HEAD|-a v1.2.3 -m r|v1.2.3
an annotated v0.10.0 at HEAD|-a v0.10.0 -m r|v0.10.0
a lightweight v1.2.3 at HEAD|v1.2.3|snapshot
an annotated v1.2 at HEAD|-a v1.2 -m r|snapshot
an annotated v1.2.3.4 at HEAD|-a v1.2.3.4 -m r|snapshot
an annotated v1.2.3-rc1 at HEAD|-a v1.2.3-rc1 -m r|snapshot
an annotated 1.2.3 (no v) at HEAD|-a 1.2.3 -m r|snapshot
an annotated v01.2.3 (a leading zero) at HEAD|-a v01.2.3 -m r|snapshot
an annotated v1.2.3 on the parent|-a v1.2.3 -m r HEAD~1|snapshot
an annotated v1.2.3 on the parent, a lightweight v1.2.4 at HEAD|-a v1.2.3 -m r HEAD~1;v1.2.4|snapshot
an annotated v1.2.3 and a lightweight v1.2.4 at HEAD|-a v1.2.3 -m r;v1.2.4|v1.2.3
an annotated v1.2.3 and an annotated stable at HEAD|-a v1.2.3 -m r;-a stable -m s|v1.2.3
two annotated release tags at HEAD|-a v1.2.3 -m r;-a v1.3.0 -m s|fails
CASES

# A worktree sees the tags of its clone.
g tag -l | while read -r t; do g tag -d "$t" >/dev/null; done
if ! { g tag -a v2.0.0 -m r && g worktree add -q "$work/wt" 2>/dev/null; }; then
    fail "the tagged worktree could not be made"
fi
expect "a worktree of a commit with an annotated v2.0.0" v2.0.0 "$work/wt/scripts/lib/version"

# A sources archive: no git, the VERSION file that scripts/release has
# windows/winbuild/sourcesarchive.py write, with the name of the clone.
mkdir "$work/archive"
g archive HEAD | tar -x -C "$work/archive"
for name in v2.0.0 "$snapshot"; do
    /usr/bin/python3 - "$top/windows" "$work/archive/VERSION" "$name" "$head" <<'PY' || fail "the VERSION file could not be written"
import sys
sys.dont_write_bytecode = True  # no __pycache__ in the tree
sys.path.insert(0, sys.argv[1])
from winbuild import sourcesarchive
open(sys.argv[2], "wb").write(sourcesarchive.version_file(sys.argv[3], sys.argv[4], 1))
PY
    expect "a sources archive of $name" "$name" "$work/archive/scripts/lib/version"
done

echo "version_name: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
