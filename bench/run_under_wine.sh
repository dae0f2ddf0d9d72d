#!/usr/bin/env bash
# Runs the benchmark under Wine on cable "a" and the loopback plug of the
# Wine environment, and on a socket:// port to its TCP echo, and takes the
# environment down again, whatever the outcome.
#
#   run_under_wine.sh BUILD_DIR [benchmark options]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "$1" && pwd)
shift
# shellcheck source=../winsupport/wine-env.sh
. "$here/../winsupport/wine-env.sh"
# shellcheck source=../winsupport/network-env.sh
. "$here/../winsupport/network-env.sh"
trap wine_env_down EXIT
wine_env_up "$build"
network_env_up
cd "$build/bin"
wine_env_run ./serial_bench.exe --port "$WINE_CABLE_PORT" --far "$WINE_CABLE_FAR_PORT" \
    --loopback "$WINE_LOOPBACK_PORT" --echo-port "$(cat "$WINE_PORTS/echo.port")" "$@"
