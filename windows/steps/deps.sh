# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Reads the dependency files, windows/deps/NAME.sh: each holds every fact
# about one library of the chain, as plain assignments and comments, each
# with its why. The build sources this file and calls dep_load; the Python
# checks and the notices run it with bash (windows/winbuild/deps.py):
#
#   bash windows/steps/deps.sh names     the dependencies, in build order
#   bash windows/steps/deps.sh dump NAME...
#                                        each field of each, as records
#                                        NAME, FIELD, VALUE (one per word of
#                                        an array), each of the three ended
#                                        by a NUL byte: a value may hold any
#                                        other byte, a newline too
#   bash windows/steps/deps.sh image-format-interface
#                                        the interface of Qt's image-format
#                                        plugins (flags.sh)

DEPS_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")/../deps" && pwd)

# The order the chain is built in: what Qt's configure looks for first, then
# qtbase, then what only the image-format plugins need, so that an update of
# a library that only a plugin needs rebuilds neither qtbase nor those before it.
DEPS_ORDER=(libpng libjpeg pcre2 doubleconversion qtbase libwebp tiff qtimageformats)

# Every field a dependency's file may set, with its empty value; dep_load
# starts each file from these. Besides them, a file holds its locked source,
# one deb822 paragraph in a here-document, : <<'LOCK' ... LOCK, which
# windows/sources/sourcelock.py reads and scripts/update-lock rewrites. What
# each field means: windows/deps/README.md.
DEP_FIELDS=(builder options patches targets install libraries bundled
  plugins plugin_facts formats samples needs linked_objects unlinked_objects
  notice_only notice_skip notice_license notice_supplements notice_texts notice_licenses)
# The fields that decide what is built, and so the chain's cache key: a
# change of any other (a notice, a check's list) rebuilds nothing.
DEP_BUILD_FIELDS=(builder options patches targets install plugins)

# What the files' options may name: the target and the hardening flags that
# every part of the executable is compiled with.
source "$(dirname "${BASH_SOURCE[0]}")/flags.sh"

dep_load() {  # NAME
  [ -f "$DEPS_DIR/$1.sh" ] || { echo "windows/deps/$1.sh: no such dependency" >&2; return 1; }
  unset "${DEP_FIELDS[@]}"
  builder=cmake
  local f
  for f in "${DEP_FIELDS[@]}"; do
    [ "$f" = builder ] || declare -ga "$f=()"
  done
  # shellcheck source=/dev/null
  source "$DEPS_DIR/$1.sh" || return
  # plugins is one list of words however the file wraps it: kept as one line
  # of them, so that the builders, the cache key and winbuild/deps.py see the same.
  if [ ${#plugins[@]} -gt 0 ]; then
    local -a words=()
    read -r -d '' -a words <<<"$plugins" || true
    plugins="${words[*]}"
  fi
}

# What a file's fields must agree on, after dep_load: each plugin it lists
# has its line in plugin_facts. Prints one line and fails otherwise.
dep_check() {  # NAME
  local plugin row known
  for plugin in ${plugins-}; do
    known=
    for row in "${plugin_facts[@]}"; do
      [ "${row%% *}" != "$plugin" ] || known=1
    done
    [ -n "$known" ] || {
      echo "windows/deps/$1.sh lists $plugin in plugins but has no line for it in plugin_facts: add one (name, archive, class, interface, keys)"
      return 1
    }
  done
}

# The words of the fields named, as the dump prints them.
dep_print() {  # NAME FIELD...
  local name=$1 f v
  shift
  for f in "$@"; do
    local -n values=$f
    for v in "${values[@]}"; do printf '%s\0%s\0%s\0' "$name" "$f" "$v"; done
    unset -n values
  done
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  case "${1:-}" in
    names) printf '%s\n' "${DEPS_ORDER[@]}" ;;
    dump)
      shift
      for name in "$@"; do
        dep_load "$name"
        dep_print "$name" "${DEP_FIELDS[@]}"
      done ;;
    image-format-interface) echo "$IMAGE_FORMAT_PLUGIN" ;;
    *) echo "usage: bash windows/steps/deps.sh names | dump NAME... | image-format-interface" >&2; exit 2 ;;
  esac
fi
