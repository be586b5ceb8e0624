#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# A release is its commit's: the executable that scripts/build-windows built
# and scripts/test-windows passed, then a commit that changes a text of the
# dialog, in a clone of this tree: scripts/release refuses it with one line
# and makes nothing.
# Usage: windows/checks/release_commit.sh (after scripts/test-windows)
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
git clone --quiet "$top" "$work/clone"
mkdir -p "$work/clone/build-windows/test-windows"
for file in Sonavi-Voreinstellungen.exe source-tree.txt test-windows/passed.sha256; do
    cp "$top/build-windows/$file" "$work/clone/build-windows/$file"
done
sed -i 's/Ja, löschen!/Ja, jetzt löschen!/' "$work/clone/src/dialog.ui"
git -C "$work/clone" -c user.name=CI -c user.email=ci@example.org commit --quiet -am "Ja, jetzt löschen!"
rc=0
out=$("$work/clone/scripts/release" 2>&1) || rc=$?
echo "release after a commit: $out (exit $rc)"
[ "$rc" -ne 0 ] && [ "$(wc -l <<<"$out")" -eq 1 ] &&
    [[ $out == *"was built from $(cat "$top/build-windows/source-tree.txt"), but HEAD is tree "* ]] &&
    [ ! -e "$work/clone/dist" ] ||
    { echo "FAIL: the release of an executable built before a commit was not refused with one line"; exit 1; }
echo "release_commit: 1 passed, 0 failed"
