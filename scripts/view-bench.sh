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
if [ "$(grep -c -e "^$BEGIN_MARK" -e "^$END_MARK" "$BENCH_README" 2>/dev/null)" != 2 ]; then
    echo "view-bench: $BENCH_README needs one line starting '$BEGIN_MARK' and one starting '$END_MARK'" >&2
    exit 2
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

bash "$ROOT/tests/browser/view-test.sh" budget "$WIN32_BUILD" >"$work/run.out" 2>&1 || { cat "$work/run.out" >&2; exit 1; }
cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo 2>/dev/null | head -n 1)
{
    echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC') on ${cpu:-unknown processor}, $(nproc) cores, $(uname -s) $(uname -r);" \
        "$(wine --version 2>/dev/null || echo 'Wine, version unknown'), $(/usr/lib/chromium/chromium --version 2>/dev/null | sed 's/ *$//')."
    echo
    sed -n 's/^\[ figures \] /- /p' "$work/run.out"
} >"$work/figures.md"
cat "$work/figures.md"
awk -v begin="$BEGIN_MARK" -v end="$END_MARK" -v table="$work/figures.md" '
    index($0, begin) == 1 { print; while ((getline line < table) > 0) print line; skipping = 1; next }
    index($0, end) == 1 { skipping = 0 }
    !skipping { print }
' "$BENCH_README" >"$work/README.md"
cp "$work/README.md" "$BENCH_README"
echo "==> figures written into ${BENCH_README#"$ROOT"/}" >&2
