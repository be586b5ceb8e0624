# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# What Windows screen readers read of the program, through UI Automation
# under Wine 10, which has UIA's flat client API (Debian 12's Wine 8 has
# none): in a private copy of a Debian 13 root with Wine, whose image is made
# once with mmdebstrap and kept, uia-run.sh starts the program and uia-tree.exe reads its tree. For
# scripts/test-windows; source it. Needs the caller's pass, fail, check, ROOT
# and OUT.

UIA_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$UIA_DIR/../../../../scripts/lib/debian-root.sh"
source "$UIA_DIR/../../../../scripts/lib/folders.sh"
UIA_ROOT_SUITE=trixie
UIA_ROOT_PACKAGES=(wine wine64 xvfb xdotool x11-utils fonts-wine imagemagick)

# uia_root: a private copy of the Wine root, whose image is made first if
# need be, in UIA_COPY, removed by uia_remove (also by the caller's cleanup
# when the run is stopped); or DEBIAN_ROOT_WHY.
UIA_COPY=
uia_root() {
  debian_root_image "$SONAVI_ROOTS_DIR" "wine-$UIA_ROOT_SUITE" "$UIA_ROOT_SUITE" \
    "$OUT/uia-root.log" uia_say "${UIA_ROOT_PACKAGES[@]}" || return 1
  debian_root_copy || { DEBIAN_ROOT_WHY="cannot make a folder in ${TMPDIR:-/var/tmp}"; return 1; }
  UIA_COPY=$DEBIAN_ROOT_DIR
  debian_root_unpack "$DEBIAN_ROOT_IMAGE" "$UIA_COPY"
}
uia_remove() {
  [ -z "$UIA_COPY" ] || debian_root_remove "$UIA_COPY"
  UIA_COPY=
}
uia_say() { echo "  $*"; }

# has FILE TYPE NAME [ENABLED FOCUSABLE]: FILE lists an element of that
# control type and name (and state).
has() {
  awk -F'|' -v t="$2" -v n="$3" -v e="${4:-}" -v f="${5:-}" '
    $1 == t && $2 == n && (e == "" || $3 == e) && (f == "" || $4 == f) { found = 1 }
    END { exit !found }' "$1"
}

# The element with the keyboard focus, the window aside: "TYPE|NAME".
focused() { awk -F'|' '$1 != 50032 && $7 == "true" { print $1 "|" $2; exit }' "$1"; }

# uia_checks EXE UIA_TREE_EXE
uia_checks() {
  local exe tree out=$OUT/uia focus
  exe=$(realpath "$1") tree=$(realpath "$2")
  [ -f "$tree" ] || { fail "UI Automation: no reader at $2"; return; }
  uia_root || { uia_remove; fail "UI Automation: no Wine 10 root: $DEBIAN_ROOT_WHY"; return; }
  mkdir -p "$out"
  # A failed run is told by the checks below, from what it wrote.
  debian_root_run "$UIA_COPY" --bind "$ROOT" --bind "$(dirname "$exe")" --bind "$(dirname "$tree")" \
    --bind "$out" -- /bin/bash "$UIA_DIR/uia-run.sh" "$exe" "$tree" "$out" >"$out/run.log" 2>&1 ||
    echo "  uia-run.sh stopped: $(tail -n 1 "$out/run.log")"
  uia_remove
  echo "  $(head -n 1 "$out/wine-version.txt" 2>/dev/null) in a copy of $DEBIAN_ROOT_IMAGE"
  local page
  for page in choice success error; do
    touch "$out/$page.txt"
    sed "s/^/  $page: /" "$out/$page.txt"
  done

  local c=$out/choice.txt s=$out/success.txt
  check "UIA: the window is named \"$TITLE\"" has "$c" 50032 "$TITLE"
  check "UIA: the heading reads \"Folgende Sonaviversionen wurden gefunden:\"" \
    has "$c" 50020 "Folgende Sonaviversionen wurden gefunden:"
  check "UIA: the question reads \"Wollen Sie die ausgewählten Voreinstellungen löschen?\"" \
    has "$c" 50020 "Wollen Sie die ausgewählten Voreinstellungen löschen?"
  check "UIA: the options are radio buttons named Sonavi v27, Sonavi 25, Sonavi 2012, in that order" \
    test "$(awk -F'|' '$1 == 50013 { printf "%s;", $2 }' "$c")" = "Sonavi v27;Sonavi 25;Sonavi 2012;"
  focus=$(focused "$c")
  check "UIA: the newest option has the keyboard focus$([ "$focus" = "50013|Sonavi v27" ] ||
    echo " (it is on \"${focus#*|}\", control type ${focus%%|*}, which one press of the space bar presses)")" \
    test "$focus" = "50013|Sonavi v27"
  check "UIA: \"Ja, löschen!\" is a button, enabled and focusable" has "$c" 50000 "Ja, löschen!" true true
  check "UIA: \"Nein, beenden!\" is a button, enabled and focusable" has "$c" 50000 "Nein, beenden!" true true
  check "UIA: after the reset, \"Die Voreinstellungen wurden erfolgreich gelöscht.\"" \
    has "$s" 50020 "Die Voreinstellungen wurden erfolgreich gelöscht."
  check "UIA: after the reset, \"Sie können nun Sonavi starten.\"" has "$s" 50020 "Sie können nun Sonavi starten."
  check "UIA: after the reset, \"Beenden\" is a button, enabled and focusable" has "$s" 50000 Beenden true true
  # What a screen reader speaks without the user moving: the focused button,
  # and its description.
  local spoken="Die Voreinstellungen wurden erfolgreich gelöscht. Sie können nun Sonavi starten."
  focus=$(awk -F'|' '$1 != 50032 && $7 == "true" { print $1 "|" $2 "|" $10; exit }' "$s")
  check "UIA: after the reset, the focused \"Beenden\" is described as \"$spoken\"$(
    [ "$focus" = "50000|Beenden|$spoken" ] || echo " (the focus: \"$focus\")")" \
    test "$focus" = "50000|Beenden|$spoken"
  check "UIA: the error box reads \"Quillnote-Benutzer-Verzeichnis konnte nicht gefunden werden!\"" \
    has "$out/error.txt" 50020 "Quillnote-Benutzer-Verzeichnis konnte nicht gefunden werden!"
}
