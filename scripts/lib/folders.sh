# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The Windows build's folders outside the tree, for every script (source it):
# the cache (downloads, the static Qt, logs) and the Debian roots, each
# under ~/.cache unless SONAVI_WIN_CACHE or SONAVI_BUILD_ROOTS names another.
# The one place of their defaults: the build passes the cache on to what runs
# in the build root in SONAVI_WIN_CACHE.
SONAVI_CACHE_DIR=${SONAVI_WIN_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sonavi-voreinstellungen}
SONAVI_ROOTS_DIR=${SONAVI_BUILD_ROOTS:-${XDG_CACHE_HOME:-$HOME/.cache}/sonavi-voreinstellungen-roots}
