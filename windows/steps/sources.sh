# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Step 1 of windows/build.sh: the toolchain at the versions windows/sources.lock
# names, and each dependency's locked source, found and checked.
#
# Nothing else is built: a toolchain package at another version, or a locked
# file that cannot be had or has another SHA-256, stops the build here, before
# anything is built, with one line that says what to do. Files at hand
# (sources/, SONAVI_SOURCES, the cache) need neither apt nor the network; a
# missing one is fetched with apt into the cache (windows/sources/sourcelock.py).
#
# Sets, for each dependency NAME: dep_kind[NAME] (debian or tarball),
# dep_file[NAME] (its .dsc or tarball) and dep_ident[NAME] (its version, or
# the tarball's checksum: what goes into the cache key).

# Debian's alternatives may point the unsuffixed names at the win32 thread
# model; Qt's mkspec calls the unsuffixed names, so shadow them on PATH.
mkdir -p "$TOOL_DIR"
for t in gcc g++ cpp; do
  [ -x "/usr/bin/$TRIPLE-$t-posix" ] || die "/usr/bin/$TRIPLE-$t-posix missing"
  # Made once: a build that stops on its sources leaves the cache as it was.
  [ "$(readlink "$TOOL_DIR/$TRIPLE-$t")" = "/usr/bin/$TRIPLE-$t-posix" ] ||
    ln -sfn "/usr/bin/$TRIPLE-$t-posix" "$TOOL_DIR/$TRIPLE-$t"
done
export PATH=$TOOL_DIR:$PATH

LOCK_TOOL=$ROOT/windows/sources/sourcelock.py
"$LOCK_TOOL" toolchain --log "$LOG" || exit 1

# A Debian source package whose files lie in more than one of those places is
# linked together here for dpkg-source.
LINKS=$(mktemp -d /tmp/sonavi-sources.XXXXXX)
trap 'rm -rf "$LINKS"' EXIT
located=$("$LOCK_TOOL" get --cache "$CACHE" --links "$LINKS" --log "$LOG") || exit 1

declare -A dep_kind=() dep_file=() dep_ident=()
while IFS=$'\t' read -r dep kind path id; do
  dep_kind[$dep]=$kind dep_file[$dep]=$path dep_ident[$dep]=$id
done <<<"$located"
for dep in "${DEPS_ORDER[@]}"; do
  [ -f "$ROOT/windows/deps/$dep.sh" ] ||
    die "windows/deps/$dep.sh, which DEPS_ORDER (windows/steps/deps.sh) names, does not exist"
  [ -n "${dep_file[$dep]:-}" ] ||
    die "windows/deps/$dep.sh locks no source: write its LOCK paragraph and run scripts/update-lock"
  say "source of $dep: ${dep_ident[$dep]}"
done
