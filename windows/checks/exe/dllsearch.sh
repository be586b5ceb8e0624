# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# Checks that the Windows executable takes every DLL from the system folder,
# whatever lies beside it. Sourced by scripts/test-windows, whose check, pass,
# fail, reset_run and prepare_maker it uses, with windows/wine-session.sh.

DLLSEARCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The DLLs that the program uses and Windows does not protect as KnownDLLs,
# but VERSION: Wine's user32 imports it, so with Wine preferring a DLL beside
# the executable it would load one before the program runs. On Windows user32
# is a KnownDLL and takes its imports from System32, so VERSION is checked
# only in the delay-import table.
PLANTED_DLLS=(netapi32 userenv uxtheme winmm wtsapi32 dwmapi)

# dll_table_checks EXE: static imports, delay imports and the load
# configuration, read from the file.
dll_table_checks() {
  local reader=$DLLSEARCH_DIR/peimports.py table flags
  for table in imports delay-imports; do
    /usr/bin/python3 "$reader" "$table" "$1" >"$OUT/$table.txt" 2>&1 || true
    echo "  $table: $(tr '\n' ' ' <"$OUT/$table.txt")"
  done
  check "static imports are KnownDLLs only" \
    diff -u "$DLLSEARCH_DIR/expected-imports.txt" "$OUT/imports.txt"
  check "the other DLLs are delay-loaded" \
    diff -u "$DLLSEARCH_DIR/expected-delay-imports.txt" "$OUT/delay-imports.txt"
  flags=$(/usr/bin/python3 "$reader" dependent-load-flags "$1" 2>&1) || true
  check "load configuration: DependentLoadFlags 0x0800, System32 only (got $flags)" \
    test "$flags" = 0x0800
}

# Paths of the modules that Wine's loaddll trace shows as loaded from the
# program's folder, the program itself left out.
modules_beside_exe() {
  sed -n 's/.*trace:loaddll:.*Loaded L"\([^"]*\)".*/\1/p' "$1" | grep -i '\\sonavi-test\\' |
    grep -viF "\\$WINE_APP_NAME" || true
}

# planted_dll_run EXE: in a fresh Wine prefix, a DLL that leaves a marker file
# when it is loaded lies beside the executable under each name of
# PLANTED_DLLS, and Wine prefers it to its own, as Windows does for a DLL that
# is not a KnownDLL. A reset by keyboard must still work, and none may load.
planted_dll_run() {
  local app_dir control dll markers beside names
  local old_debug=$WINEDEBUG old_overrides=$WINEDLLOVERRIDES
  wine_session_start "$1" || { fail "planted DLLs: no Wine session"; return; }
  app_dir=$WINEPREFIX/drive_c/sonavi-test
  if "$TRIPLE-gcc" -shared -O2 -s -o "$WINE_WORK/planted.dll" "$DLLSEARCH_DIR/planted.c"; then
    # Control: the DLL runs when loaded by its path from a folder of its own.
    control=$WINEPREFIX/drive_c/sonavi-control
    mkdir -p "$control"
    cp "$WINE_WORK/planted.dll" "$control/"
    "$WINE" regsvr32 /s 'C:\sonavi-control\planted.dll' >>"$WINE_WORK/wine.log" 2>&1 || true
    "$WINESERVER" -w
    check "planted DLL leaves its marker when loaded (control)" test -e "$control/planted.dll.ran"

    for dll in "${PLANTED_DLLS[@]}"; do cp "$WINE_WORK/planted.dll" "$app_dir/$dll.dll"; done
    names=$(IFS=,; echo "${PLANTED_DLLS[*]}")
    export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;$names=n,b"
    export WINEDEBUG=-all,+loaddll
    echo "  planted beside the executable: ${PLANTED_DLLS[*]} (native first)"
    prepare_maker "$ROAMING/QuillNote"
    reset_run "planted DLLs" 5-planted "$ROAMING/QuillNote" keyboard
    markers=$(cd "$app_dir" && ls -- *.ran 2>/dev/null | tr '\n' ' ' || true)
    check "no planted DLL ran${markers:+ (ran: $markers)}" test -z "$markers"
    beside=$(modules_beside_exe "$WINE_WORK/wine.log" | tr '\n' ' ')
    check "loaddll trace: the program, and no DLL, from its folder${beside:+ (loaded: $beside)}" \
      test -z "$beside" -a -n "$(grep -iF "\\$WINE_APP_NAME\"" "$WINE_WORK/wine.log" | grep loaddll)"
  else
    fail "planted DLL could not be built"
  fi
  export WINEDEBUG=$old_debug WINEDLLOVERRIDES=$old_overrides
  cp "$WINE_WORK/wine.log" "$OUT/planted-wine.log" 2>/dev/null || true
  wine_session_end
  # Nothing left for test-windows' own clean-up to end or copy.
  WINE_WORK='' WINEPREFIX='' wine_xvfb_pid=''
}
