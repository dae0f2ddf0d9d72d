#!/usr/bin/env bash
# check-pe-image.sh OBJDUMP DLL [win32|win64]
# What a caller's loader sees of the DLL: exactly the eight calls at
# ordinals 1..8 in alphabetical order, the image kind of its architecture,
# imports from system DLLs only, and the version resource.
set -euo pipefail
objdump=$1
dll=$2
arch=${3:-win32}
windres=${objdump%objdump}windres

# Per architecture: the machine (as objdump names the image format), the
# optional header's magic, and the oldest Windows the image asks for: 4.0
# for 32-bit, so it loads on every 32-bit Windows; 5.2, the first 64-bit
# Windows, for x64.
case "$arch" in
    win32) want_format=pei-i386 want_magic=010b want_kind=PE32 want_version=4.0 ;;
    win64) want_format=pei-x86-64 want_magic=020b want_kind=PE32+ want_version=5.2 ;;
    *) printf 'unknown architecture %s (win32 or win64)\n' "$arch" >&2; exit 2 ;;
esac

failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
pass() { printf 'ok: %s\n' "$*"; }

headers=$("$objdump" -p "$dll") || { printf 'FAIL: %s cannot read %s\n' "$objdump" "$dll" >&2; exit 1; }

# Exports: the name table, with each ordinal (index + base).
base=$(awk '/^Ordinal Base/ {print $3; exit}' <<<"$headers")
exports=$(awk -v base="${base:-1}" '
    /^\[Ordinal\/Name Pointer\] Table/ {inside = 1; next}
    inside && /^[ \t]*\[/ {gsub(/[][]/, " "); printf "%d %s\n", $1 + base, $2; next}
    inside {exit}' <<<"$headers")
expected_exports='1 CloseComm32
2 GetCommError32
3 OpenComm32
4 ReadBuff32
5 ReadComm32
6 SetCommState32
7 WriteBuff32
8 WriteComm32'
if [ "$exports" = "$expected_exports" ]; then
    pass "exports: the eight calls at ordinals 1..8"
else
    fail "exports differ; found:"$'\n'"$exports"
fi
address_entries=$(awk '/Export Address Table[ \t]+[0-9a-fA-F]+$/ {print $NF; exit}' <<<"$headers")
[ "$address_entries" = "00000008" ] && pass "export address table: 8 entries" \
    || fail "export address table holds $address_entries entries"

# PE header.
format=$(sed -n 's/.*file format //p' <<<"$headers" | head -n1)
[ "$format" = "$want_format" ] && pass "machine: $format" || fail "machine: $format, not $want_format"
major=$(awk '/^MajorSubsystemVersion/ {print $2}' <<<"$headers")
minor=$(awk '/^MinorSubsystemVersion/ {print $2}' <<<"$headers")
[ "$major.$minor" = "$want_version" ] && pass "subsystem version $want_version" || fail "subsystem version $major.$minor"
major=$(awk '/^MajorOSystemVersion/ {print $2}' <<<"$headers")
minor=$(awk '/^MinorOSystemVersion/ {print $2}' <<<"$headers")
[ "$major.$minor" = "$want_version" ] && pass "OS version $want_version" || fail "OS version $major.$minor"
awk '/^Characteristics/ {inside = 1; next} inside && /^[[:space:]]+DLL$/ {found = 1} inside && /^$/ {exit} END {exit !found}' \
    <<<"$headers" && pass "image is a DLL" || fail "image is not marked as a DLL"
grep -qE "^Magic[[:space:]]+$want_magic" <<<"$headers" && pass "$want_kind image" || fail "not a $want_kind image"

# Imports: system DLLs only, no MinGW runtime beside the library.
imports=$(awk '/DLL Name:/ {print $3}' <<<"$headers" | sort -fu)
for name in $imports; do
    case "${name,,}" in
        kernel32.dll|user32.dll|msvcrt.dll) ;;
        *) fail "imports from $name" ;;
    esac
done
[ -n "$imports" ] && pass "imports: $(echo $imports)"

# Version resource, as the resource compiler reads it back.
if [ -x "$(command -v "$windres")" ]; then
    rc=$("$windres" -i "$dll" -O rc 2>/dev/null) || rc=
    if [ -z "$rc" ]; then
        fail "no version resource readable"
    else
        want() { grep -qF -- "$1" <<<"$rc" && pass "version: $1" || fail "version resource lacks: $1"; }
        want ' FILEVERSION 4, 0, 0, 6'
        want ' PRODUCTVERSION 4, 0, 0, 6'
        want ' FILETYPE 0x2'
        want 'BLOCK "040904B0"'
        want 'VALUE "FileDescription", "Sevrinport DLL"'
        want 'VALUE "InternalName", "Sevrinport"'
        want 'VALUE "OriginalFilename", "Sevrinport.DLL"'
        want 'VALUE "Translation", 0x409, 1200'
        [ "$(grep -c 'BLOCK "[0-9A-Fa-f]\{8\}"' <<<"$rc")" = 1 ] && pass "one string table" \
            || fail "more than one string table"
        for key in CompanyName ProductName LegalCopyright; do
            grep -qE "VALUE \"$key\", \"[^\"]+\"" <<<"$rc" && pass "version: $key filled" \
                || fail "version: $key empty or missing"
        done
        for key in Comments LegalTrademarks PrivateBuild SpecialBuild; do
            if grep -qE "VALUE \"$key\", \"[^\"]+\"" <<<"$rc"; then fail "version: $key is not empty"; fi
        done
    fi
else
    printf 'note: %s not found; the version resource is left to the Wine tier\n' "$windres"
fi

if [ $failures != 0 ]; then
    printf '%d check(s) failed for %s\n' "$failures" "$dll" >&2
    exit 1
fi
printf 'PE image of %s is as it should be\n' "$dll"
