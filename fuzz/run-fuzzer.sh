#!/usr/bin/env bash
# run-fuzzer.sh FUZZER SECONDS WORK_DIR [KIND]
#
# Replays the seed corpus and every recorded reproducer once; then, when
# SECONDS > 0, searches for SECONDS with one worker per core (nproc, or
# SEVRINPORT_FUZZ_WORKERS), growing a corpus of its own in WORK_DIR, and
# ends with one line:
#   fuzz: N executions in S s on W workers (R a second), F findings
# Each finding is minimised into fuzz/regressions/, which the replay runs
# from then on: commit it with the mend. KIND names another fuzzer's
# folders beside this script, KIND-corpus and KIND-regressions (network:
# what a device server sends).
set -euo pipefail
fuzzer=$(readlink -f "$1")
seconds=$2
work=$(mkdir -p "$3" && readlink -f "$3")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
workers=${SEVRINPORT_FUZZ_WORKERS:-$(nproc 2>/dev/null || echo 1)}
kind=${4:+$4-}
corpus=$here/${kind}corpus
regressions=$here/${kind}regressions

# Each worker runs its inputs in a scratch directory of its own, since the
# library logs into the current one: thousands of small files made and
# removed a second on every core, which a RAM disk takes best.
parent=${TMPDIR:-/tmp}
if [ -d /dev/shm ] && [ -w /dev/shm ]; then parent=/dev/shm; fi
scratch=$(mktemp -d "$parent/sevrinport-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR=$scratch
cd "$scratch"

shopt -s nullglob
inputs=("$corpus"/* "$regressions"/*)
if [ ${#inputs[@]} -gt 0 ]; then
    echo "replaying ${#inputs[@]} inputs"
    "$fuzzer" -runs=1 "${inputs[@]}" 2>replay.log || { cat replay.log >&2; echo "a recorded input fails" >&2; exit 1; }
fi
[ "$seconds" -gt 0 ] || exit 0

# Independent workers on one shared corpus, each picking up what the others
# add; the committed seeds stay as they are.
mkdir -p "$work/grown-corpus" "$scratch/findings"
started=$(date +%s)
status=0
"$fuzzer" -jobs="$workers" -workers="$workers" -max_total_time="$seconds" -timeout=10 -max_len=4096 \
    -print_final_stats=1 -artifact_prefix="$scratch/findings/" "$work/grown-corpus" "$corpus" \
    >workers.log 2>&1 || status=$?
elapsed=$(($(date +%s) - started))

logs=(fuzz-*.log)
executions=$(cat /dev/null "${logs[@]}" | awk '/^stat::number_of_executed_units:/ { n += $2 } END { print n + 0 }')
findings=("$scratch"/findings/*)
for log in "${logs[@]}"; do
    if grep -q -e '^==[0-9]*==ERROR' -e 'invariant broken' "$log"; then
        sed -n '/invariant broken\|==ERROR/,/^SUMMARY/p' "$log" | head -40 >&2
    fi
done
# Workers often meet the same fault: the first few are minimised, the rest
# kept as found, all in WORK_DIR.
minimised=0
for artifact in "${findings[@]}"; do
    name=$(basename "$artifact")
    cp "$artifact" "$work/$name"
    if [ $minimised -lt 3 ]; then
        minimised=$((minimised + 1))
        mkdir -p "$regressions"
        "$fuzzer" -minimize_crash=1 -max_total_time=20 -exact_artifact_path="$regressions/$name" \
            "$artifact" >/dev/null 2>&1 || true
        [ -f "$regressions/$name" ] || cp "$artifact" "$regressions/$name"
        echo "finding: fuzz/${kind}regressions/$name (replay: $fuzzer $regressions/$name)" >&2
    else
        echo "finding: $work/$name" >&2
    fi
done
if [ $status != 0 ] && [ ${#findings[@]} = 0 ]; then
    tail -20 workers.log "${logs[@]}" >&2
fi

rate=$((executions / (elapsed > 0 ? elapsed : 1)))
echo "fuzz: $executions executions in $elapsed s on $workers workers ($rate a second), ${#findings[@]} findings"
[ $status = 0 ] && [ ${#findings[@]} = 0 ]
