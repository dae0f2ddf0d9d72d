#!/usr/bin/env bash
# run-fuzzer.sh FUZZER SECONDS FINDINGS_DIR [CORPUS]
#
# Replays the seed corpus and every recorded reproducer, then (SECONDS > 0)
# searches for SECONDS more. Everything runs in a scratch directory, since
# the library writes its log into the current one. A crash is minimised and
# left in FINDINGS_DIR; it belongs in fuzz/regressions/ once it is mended.
# CORPUS names the seed folder beside this script (default corpus; the
# regressions are replayed only with it).
set -euo pipefail
fuzzer=$(readlink -f "$1")
seconds=$2
findings=$(mkdir -p "$3" && readlink -f "$3")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
corpus=${4:-corpus}

scratch=$(mktemp -d "${TMPDIR:-/tmp}/sevrinport-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

shopt -s nullglob
inputs=("$here/$corpus"/*)
[ "$corpus" = corpus ] && inputs+=("$here"/regressions/*)
if [ ${#inputs[@]} -gt 0 ]; then
    echo "replaying ${#inputs[@]} inputs"
    "$fuzzer" -runs=1 "${inputs[@]}" 2>replay.log || { cat replay.log >&2; echo "a recorded input fails" >&2; exit 1; }
fi
[ "$seconds" -gt 0 ] || exit 0

# New units grow a corpus of their own; the committed seeds stay as they are.
mkdir -p "$findings/grown-corpus"
status=0
"$fuzzer" -max_total_time="$seconds" -timeout=10 -max_len=4096 -print_final_stats=1 \
    -artifact_prefix="$scratch/" "$findings/grown-corpus" "$here/$corpus" || status=$?
[ $status = 0 ] && exit 0

for artifact in "$scratch"/crash-* "$scratch"/timeout-* "$scratch"/oom-* "$scratch"/leak-*; do
    name=$(basename "$artifact")
    "$fuzzer" -minimize_crash=1 -max_total_time=30 -exact_artifact_path="$findings/$name.min" \
        "$artifact" >/dev/null 2>&1 || true
    cp "$artifact" "$findings/$name"
    [ -f "$findings/$name.min" ] || cp "$artifact" "$findings/$name.min"
    echo "reproducer: $findings/$name.min (replay: $fuzzer $findings/$name.min)" >&2
done
exit $status
