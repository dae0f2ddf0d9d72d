#!/usr/bin/env bash
# ./dev fuzz [SECONDS]: the fuzz harness on every core for longer than the
# test run does (default 280 seconds), from the seeds and the corpus grown
# by earlier runs in build/fuzz/fuzz-findings/. Findings, minimised, land
# in fuzz/regressions/. Then the network fuzzer for half as long, its
# findings in fuzz/network-regressions/.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-280}
case "$seconds" in ''|*[!0-9]*) echo "usage: ./dev fuzz [SECONDS]" >&2; exit 2 ;; esac
status=0
bash "$ROOT/fuzz/run-fuzzer.sh" "$ROOT/build/fuzz/bin/sevrinport_fuzzer" "$seconds" "$ROOT/build/fuzz/fuzz-findings" || status=$?
bash "$ROOT/fuzz/run-fuzzer.sh" "$ROOT/build/fuzz/bin/sevrinport_network_fuzzer" $((seconds / 2)) \
    "$ROOT/build/fuzz/fuzz-findings/network" network || status=$?
exit $status
