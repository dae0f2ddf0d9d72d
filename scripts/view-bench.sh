#!/usr/bin/env bash
# portcheck view's figures: the 64 MB recordings (one long session, many
# short ones) read by portcheck view and portcheck replay under Wine, and
# their pages drawn in headless Chromium, as the view_budget test measures
# them. Printed, and written with the date and the machine into
# bench/README.md between its two view-bench.sh markers.
#   scripts/view-bench.sh   (WIN32_BUILD: the win32 build, build/win32)
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WIN32_BUILD=${WIN32_BUILD:-$ROOT/build/win32}
BENCH_README=${BENCH_README:-$ROOT/bench/README.md}
BEGIN_MARK='<!-- view-bench.sh writes from here'
END_MARK='<!-- view-bench.sh writes up to here'
# shellcheck source=readme-section.sh
source "$ROOT/scripts/readme-section.sh"
readme_has_markers "$BENCH_README" "$BEGIN_MARK" "$END_MARK" || exit 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$ROOT/tests/browser/view-test.sh" budget "$WIN32_BUILD" >"$work/run.out" 2>&1 || { cat "$work/run.out" >&2; exit 1; }
{
    echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC') on $(readme_machine);" \
        "$(wine --version 2>/dev/null || echo 'Wine, version unknown'), $(/usr/lib/chromium/chromium --version 2>/dev/null | sed 's/ *$//')."
    echo
    sed -n 's/^\[ figures \] /- /p' "$work/run.out"
} >"$work/figures.md"
cat "$work/figures.md"
readme_replace "$BENCH_README" "$BEGIN_MARK" "$END_MARK" "$work/figures.md"
echo "==> figures written into ${BENCH_README#"$ROOT"/}" >&2
