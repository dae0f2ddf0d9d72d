#!/usr/bin/env bash
# The port checker on virtual ports under Wine, no hardware needed.
#   ./dev demo [OPTIONS]        loopback check on COM1, a plug that echoes
#   ./dev demo pair [OPTIONS]   null-modem check, COM2 driven, COM3 far end
#   ./dev demo list             the ports as the checker finds them
#   ./dev demo show N           what the driver of COMN holds
# OPTIONS go to portcheck.exe as they are (see ./dev demo --help).
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT" || exit 1
BUILD=build/win32
CHECKER="$BUILD/bin/portcheck.exe"

if [ ! -f "$CHECKER" ]; then
    echo "demo: $CHECKER is missing; run ./dev demo, which builds it first" >&2
    exit 1
fi

mode=(loopback 1)
case "${1:-}" in
    pair) mode=(pair 2 3); shift ;;
    list | show) mode=("$1"); shift ;;
    loopback) shift ;;
esac

# shellcheck source=../tests/wine/wine-env.sh
source tests/wine/wine-env.sh
export WINE_ENV_LAYOUT=demo
trap wine_env_down EXIT
wine_env_up "$BUILD" || exit 1
# A server started here keeps its shutdown chatter off the demo's output.
wineserver -p >/dev/null 2>&1

wine_env_log "COM1: loopback plug, COM2 <-> COM3: null-modem cable (pseudo-terminals)"
[ "${mode[0]}" = list ] &&
    wine_env_log "also COM10 <-> COM11: a second cable, COM5: refused, COM4, COM6..COM9, COM12..COM16: missing paths; above COM16: the machine's own devices, not reached from here"
# The checker's log file, if a failure writes one, stays in the build tree.
cd "$BUILD/bin" || exit 1
wine_env_run ./portcheck.exe "${mode[@]}" "$@" 2> >(grep -Ev '^[0-9a-f]{4}:(fixme|err|warn):' >&2)
status=$?
exit $status
