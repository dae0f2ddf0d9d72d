#!/usr/bin/env bash
# check-pe-image.sh OBJDUMP DLL
# What a caller's loader sees of the DLL: exactly the eight calls at
# ordinals 1..8 in alphabetical order, subsystem version 4.0, imports from
# system DLLs only, and the version resource.
set -euo pipefail
objdump=$1
dll=$2
windres=${objdump%objdump}windres

failures=0
fail() { printf 'FAIL: %s\n' "$*" >&2; failures=$((failures + 1)); }
pass() { printf 'ok: %s\n' "$*"; }

headers=$("$objdump" -p "$dll")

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
major=$(awk '/^MajorSubsystemVersion/ {print $2}' <<<"$headers")
minor=$(awk '/^MinorSubsystemVersion/ {print $2}' <<<"$headers")
[ "$major.$minor" = "4.0" ] && pass "subsystem version 4.0" || fail "subsystem version $major.$minor"
awk '/^Characteristics/ {inside = 1; next} inside && /^[[:space:]]+DLL$/ {found = 1} inside && /^$/ {exit} END {exit !found}' \
    <<<"$headers" && pass "image is a DLL" || fail "image is not marked as a DLL"
grep -qE '^Magic[[:space:]]+010b' <<<"$headers" && pass "32-bit image (PE32)" || fail "not a PE32 image"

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
