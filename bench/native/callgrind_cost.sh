#!/usr/bin/env bash
# Instructions per call of every export against the device test double:
# callgrind counts a run of 0 calls and a run of N calls of the same case,
# and the difference over N is the cost of one call (loop included, a few
# instructions). Allocations per call come from the driver's own counter.
#
#   callgrind_cost.sh DRIVER [N]     prints "case<TAB>instructions<TAB>allocations"
set -euo pipefail
driver=$1
calls=${2:-10000}

collected() {
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$driver" run "$1" "$2" 2>&1 >/dev/null |
        sed -n 's/^==[0-9]*== Collected : \([0-9]*\)$/\1/p'
}

for name in $("$driver" list); do
    base=$(collected "$name" 0)
    full=$(collected "$name" "$calls")
    allocations=$("$driver" run "$name" "$calls" | sed -n 's/.*allocations=\([0-9]*\)$/\1/p')
    awk -v n="$name" -v b="$base" -v f="$full" -v c="$calls" -v a="$allocations" \
        'BEGIN { printf "%s\t%.1f\t%g\n", n, (f - b) / c, a / c }'
done
