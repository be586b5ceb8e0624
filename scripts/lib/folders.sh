# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The Windows build's folders outside the tree, for every script (source it):
# the cache (downloads, the static Qt, logs) and the Debian roots, each
# under $XDG_CACHE_HOME (else ~/.cache) unless SONAVI_WIN_CACHE or
# SONAVI_BUILD_ROOTS names another.
# The one place of their defaults: the build passes the cache on to what runs
# in the build root in SONAVI_WIN_CACHE.
#
# A relative name is taken from the folder the command was started in, here,
# once: in the build root and in a root's copy the same name would be another
# folder, or one bound beside the copy and removed with it.
for folders_name in SONAVI_WIN_CACHE SONAVI_BUILD_ROOTS SONAVI_SOURCES; do
    if [[ -n ${!folders_name:-} && ${!folders_name} != /* ]]; then
        printf -v "$folders_name" '%s' "$(realpath -m -- "${!folders_name}")"
    fi
done
unset folders_name
SONAVI_CACHE_DIR=${SONAVI_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sonavi-voreinstellungen}
SONAVI_ROOTS_DIR=${SONAVI_BUILD_ROOTS:-${XDG_CACHE_HOME:-$HOME/.cache}/sonavi-voreinstellungen-roots}
