#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Prints what an application manifest asks of Windows, one fact per line, after
# xmllint has found it well-formed: the execution level, whether it asks for
# uiAccess or declares a DPI awareness of its own, and the Windows versions it
# names as supported.
# Usage: manifestinfo.sh MANIFEST
set -euo pipefail
manifest=$1

xmllint --noout "$manifest"
xpath() { xmllint --xpath "$1" "$manifest"; echo; }
# Namespaces differ between the manifest's parts; match on local names.
el() { printf '//*[local-name()="%s"]' "$1"; }

echo "requestedExecutionLevel $(xpath "string($(el requestedExecutionLevel)/@level)")"
echo "uiAccess attributes $(xpath 'count(//@uiAccess)')"
echo "DPI awareness elements $(xpath "count($(el dpiAware) | $(el dpiAwareness))")"
xmllint --xpath "$(el supportedOS)/@Id" "$manifest" | sed 's/^ *Id="\(.*\)"$/supportedOS \1/'
