#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 Sonavi-Voreinstellungen contributors
# SPDX-License-Identifier: MIT
# The signed release, end to end, with a throw-away CA and code-signing
# certificate that openssl makes in a temporary folder (deleted on exit, never
# committed): scripts/sign makes the detached signature; scripts/release
# --signature attaches it; osslsigncode verifies the packed file against the
# CA; removing the signature gives back the tested executable; a signature
# made for another file is refused and leaves dist/ as it was; the signed
# archive is the same bytes when made again; the signed executable still does
# one reset under Wine. Afterwards dist/ holds the unsigned release again (a
# release signed by a throw-away CA is no release), the same bytes as before.
# Run it after scripts/test-windows and scripts/release.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
EXE=$ROOT/build-windows/Sonavi-Voreinstellungen.exe
IMAGE_CHECK=$ROOT/build-windows/windows/checks/exe/imageformats/imageformat-check.exe
TITLE="Sonavi-Voreinstellungen löschen"
OUT=$ROOT/build-windows/signing

passes=0
failures=0
pass() { printf '  ok    %s\n' "$*"; passes=$((passes + 1)); }
fail() { printf '  FAIL  %s\n' "$*"; failures=$((failures + 1)); }
check() { local what=$1; shift; if "$@"; then pass "$what"; else fail "$what"; fi; }
section() { printf '\n== %s\n' "$*"; }
sha() { sha256sum <"$1" | cut -d' ' -f1; }

source "$ROOT/scripts/lib/common.sh"
ensure_packages "$ROOT/windows/packages.txt"
[ -f "$EXE" ] || { echo "signing: $EXE not found; run scripts/build-windows first" >&2; exit 1; }

version=$("$ROOT/scripts/lib/version")
zip=$ROOT/dist/Sonavi-Voreinstellungen-$version-win64.zip
bom=$ROOT/dist/Sonavi-Voreinstellungen-$version.cdx.json
[ -f "$zip" ] || { echo "signing: $zip not found; run scripts/release first" >&2; exit 1; }
unsigned_zip=$(sha "$zip")
unsigned_exe=$(sha "$EXE")

work=$(mktemp -d /tmp/sonavi-signing.XXXXXX)
rm -rf "$OUT"
mkdir -p "$OUT"
cleanup() {
  [ -z "${WINE_WORK:-}" ] || { cp "$WINE_WORK"/*.log "$OUT/" 2>/dev/null || true; wine_session_end; }
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

section "a throw-away CA and code-signing certificate"
ca=$work/ca
mkdir -p "$ca"
openssl req -x509 -newkey rsa:3072 -nodes -days 2 -subj "/CN=Sonavi throw-away test CA" \
  -addext basicConstraints=critical,CA:true -addext keyUsage=critical,keyCertSign,cRLSign \
  -keyout "$ca/ca.key" -out "$ca/ca.crt" 2>"$ca/openssl.log"
openssl req -newkey rsa:3072 -nodes -subj "/CN=Sonavi throw-away test publisher" \
  -keyout "$ca/signer.key" -out "$ca/signer.csr" 2>>"$ca/openssl.log"
printf 'basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' \
  >"$ca/signer.ext"
openssl x509 -req -days 2 -in "$ca/signer.csr" -CA "$ca/ca.crt" -CAkey "$ca/ca.key" -set_serial 1 \
  -extfile "$ca/signer.ext" -out "$ca/signer.crt" 2>>"$ca/openssl.log"
(umask 077 && head -c 24 /dev/urandom | base64 >"$ca/password")
openssl pkcs12 -export -inkey "$ca/signer.key" -in "$ca/signer.crt" -certfile "$ca/ca.crt" \
  -passout "file:$ca/password" -out "$ca/signer.p12" 2>>"$ca/openssl.log"
check "CA, certificate and PKCS#12 file made" test -s "$ca/signer.p12"

section "the publisher signs"
signature=$work/Sonavi-Voreinstellungen-$version.exe.sig.pem
if "$ROOT/scripts/sign" --pkcs12 "$ca/signer.p12" --password-file "$ca/password" \
     --output "$signature" >"$OUT/sign.log" 2>&1; then
  pass "scripts/sign wrote the detached signature ($(stat -c %s "$signature") bytes)"
else
  fail "scripts/sign failed:"; sed 's/^/        /' "$OUT/sign.log"
fi
check "the signature is a PKCS#7 in PEM" grep -q -- '-----BEGIN PKCS7-----' "$signature"

section "anyone attaches it"
if "$ROOT/scripts/release" --signature "$signature" >"$OUT/release.log" 2>&1 &&
   "$ROOT/scripts/release" --check >>"$OUT/release.log" 2>&1; then
  pass "scripts/release --signature, then --check"
else
  fail "scripts/release --signature or --check failed:"; sed 's/^/        /' "$OUT/release.log"
fi
mkdir -p "$work/zip"
(cd "$work/zip" && /usr/bin/python3 -m zipfile -e "$zip" .)
signed=$work/zip/Sonavi-Voreinstellungen.exe
signed_zip=$(sha "$zip")
check "the packed executable is signed (not the tested bytes)" test "$(sha "$signed")" != "$unsigned_exe"
if osslsigncode verify -CAfile "$ca/ca.crt" -in "$signed" >"$OUT/verify.log" 2>&1; then
  pass "osslsigncode verify -CAfile passes"
else
  fail "osslsigncode verify -CAfile fails:"; tail -n 5 "$OUT/verify.log" | sed 's/^/        /'
fi
osslsigncode remove-signature -in "$signed" -out "$work/removed.exe" >/dev/null 2>&1 || true
check "without its signature it is the tested executable, byte for byte" cmp -s "$work/removed.exe" "$EXE"
echo "  signed   $(sha "$signed")"
echo "  unsigned $unsigned_exe (tested: $(cat "$ROOT/build-windows/test-windows/passed.sha256" 2>/dev/null))"
check "the bill of materials names the signed file and, as its ancestor, the tested one" \
  /usr/bin/python3 - "$bom" "$(sha "$signed")" "$unsigned_exe" <<'PY'
import json, sys
bom = json.load(open(sys.argv[1], encoding="utf-8"))
exe = bom["metadata"]["component"]
own = {h["alg"]: h["content"] for h in exe["hashes"]}
ancestor = {h["alg"]: h["content"] for h in exe["pedigree"]["ancestors"][0]["hashes"]}
sys.exit(not (own["SHA-256"] == sys.argv[2] and ancestor["SHA-256"] == sys.argv[3]))
PY
if out=$("$ROOT/windows/checks/sbom/check-sbom" "$bom" 2>&1); then
  pass "the signed release's bill of materials passes the strict validator"
else
  fail "the signed release's bill of materials:"; sed 's/^/        /' <<<"$out"
fi

section "the same signature again: the same bytes"
"$ROOT/scripts/release" --signature "$signature" >"$OUT/release-again.log" 2>&1 || true
check "the signed archive is the same bytes when made again" test "$(sha "$zip")" = "$signed_zip"

section "a signature made for another file"
# One byte of the executable changed, and the image-format check program:
# both signed properly, neither signature fits the tested file.
cp "$EXE" "$work/changed.exe"
printf 'X' | dd of="$work/changed.exe" bs=1 seek=$(( $(stat -c %s "$EXE") / 2 )) conv=notrunc status=none
others=("$work/changed.exe")
[ ! -f "$IMAGE_CHECK" ] || others+=("$IMAGE_CHECK")
for other in "${others[@]}"; do
  name=$(basename "$other")
  # osslsigncode writes no file that is already there.
  rm -f "$work/other-signed.exe" "$work/other.sig.pem"
  if ! osslsigncode sign -pkcs12 "$ca/signer.p12" -readpass "$ca/password" -h sha256 \
         -in "$other" -out "$work/other-signed.exe" >/dev/null 2>&1 ||
     ! osslsigncode extract-signature -pem -in "$work/other-signed.exe" -out "$work/other.sig.pem" \
         >/dev/null 2>&1; then
    fail "could not sign $name"
    continue
  fi
  if out=$("$ROOT/scripts/release" --signature "$work/other.sig.pem" 2>&1); then
    fail "the signature of $name was attached"
  else
    check "the signature of $name is refused: $(tail -n 1 <<<"$out" | cut -c1-90)..." \
      grep -q "was made for another file" <<<"$out"
  fi
  check "dist/ is as it was after that" test "$(sha "$zip")" = "$signed_zip"
done

section "the signed executable under Wine"
source "$ROOT/windows/wine-session.sh"
if wine_session_start "$signed"; then
  source "$ROOT/windows/checks/exe/reset-run.sh"
  maker=$ROAMING/QuillNote
  prepare_maker "$maker"
  reset_run "signed" signed-choice "$maker" mouse
else
  fail "no Wine session"
fi

section "the unsigned release again"
if "$ROOT/scripts/release" >"$OUT/release-unsigned.log" 2>&1; then
  check "dist/ holds the unsigned release, the same bytes as before" test "$(sha "$zip")" = "$unsigned_zip"
else
  fail "scripts/release failed:"; sed 's/^/        /' "$OUT/release-unsigned.log"
fi

echo
echo "signing: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
