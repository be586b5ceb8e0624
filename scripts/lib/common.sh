# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Shared by the scripts in this folder; source it, don't run it.

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)

# Installs the Debian packages named in the given list files that are not
# installed yet. Needs root only when something is missing; anyone else gets
# one line with the command to run. Off Debian (no dpkg) it does nothing.
ensure_packages() {
    local list missing=()
    command -v dpkg-query >/dev/null || return 0
    for list in "$@"; do
        while read -r pkg _; do
            [[ -z "$pkg" || "$pkg" == \#* ]] && continue
            dpkg-query -W -f='${db:Status-Status}' "$pkg" 2>/dev/null | grep -qx installed ||
                missing+=("$pkg")
        done <"$list"
    done
    ((${#missing[@]})) || return 0
    if [[ $(id -u) -ne 0 ]]; then
        echo "error: Debian packages are missing; as root: apt-get install ${missing[*]}" >&2
        return 1
    fi
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure BUILD_DIR [CMAKE_ARGS...]
configure() {
    local dir=$1
    shift
    cmake -S "$top" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}
