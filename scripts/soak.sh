#!/usr/bin/env bash
# The long soak under Wine: open/close cycles and round trips over the
# virtual cable, CYCLES of each (100000 unless given), every handle checked
# closed and every byte checked. Each prints the process's private memory
# and open handles after the first thousand rounds and after the last, and
# fails if either grew. The test run does the same with 10000.
#
#   bash scripts/soak.sh [CYCLES] [gtest options]
#
# Expects build/win32 to be built (./dev soak does that); WIN32_BUILD
# points elsewhere.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WIN32_BUILD=${WIN32_BUILD:-$ROOT/build/win32}
cycles=100000
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
    cycles=$1
    shift
fi
[ "$cycles" -gt 0 ] || { echo "soak: CYCLES must be above 0" >&2; exit 2; }

program="$WIN32_BUILD/bin/sevrinport_wine_tests.exe"
for f in "$program" "$WIN32_BUILD/bin/Sevrinport.dll"; do
    [ -e "$f" ] || { echo "soak: $f is missing; run ./dev soak" >&2; exit 2; }
done

echo "==> soak: $cycles open/close cycles and $cycles round trips under Wine" >&2
start=$(date +%s)
SEVRINPORT_SOAK_CYCLES=$cycles bash "$ROOT/tests/wine/run-wine-tests.sh" "$WIN32_BUILD" "$program" \
    --gtest_filter='SoakTest.*' "$@"
echo "==> soak: passed in $(( $(date +%s) - start )) s" >&2
