#!/usr/bin/env bash
# Runs the benchmark under Wine on cable "a" (COM1 <-> COM2) and takes the
# Wine environment down again, whatever the outcome.
#
#   run_under_wine.sh BUILD_DIR [benchmark options]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
shift
# shellcheck source=../tests/wine/wine-env.sh
. "$here/../tests/wine/wine-env.sh"
trap wine_env_down EXIT
wine_env_up "$build"
# A server started by the program would keep its stderr and print its
# object table there when the environment is taken down.
wineserver -p </dev/null >/dev/null 2>&1 || true
cd "$build/bin"
wine_env_run ./serial_bench.exe --port 1 --far 2 "$@"
