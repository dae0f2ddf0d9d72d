#!/usr/bin/env bash
# ./dev coverage: line and branch coverage of the library's own sources
# (src/, the test doubles left out) under the native tier, per file, with
# the lines whose branches were not all taken. A tool for the developer:
# it judges nothing and fails only when the tests do.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$ROOT/build/coverage
jobs=$(nproc 2>/dev/null || echo 2)

cmake -S "$ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_FLAGS=--coverage -DCMAKE_CXX_FLAGS=--coverage \
    -DCMAKE_EXE_LINKER_FLAGS=--coverage >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
# Counts from an earlier run would add up with this one's.
find "$build" -name '*.gcda' -delete
ctest --test-dir "$build" -j "$jobs" >/dev/null || { echo "the native tests fail: see ctest --test-dir $build" >&2; exit 1; }

# The library's objects are the core's and the line codes' it shares with
# the port checker: the test doubles beside them in src/ are the tests' own.
report() {
    gcovr --root "$ROOT" --filter "$ROOT/src/" --exclude '.*_fake\.cpp$' \
        --exclude-unreachable-branches --exclude-throw-branches "$@" "$build/CMakeFiles/sevrinport_core.dir" \
        "$build/CMakeFiles/sevrinport_line_codes.dir"
}
report
report --branches
