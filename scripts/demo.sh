#!/usr/bin/env bash
# The port checker on virtual ports under Wine, no hardware needed.
#   ./dev demo [OPTIONS]        loopback check on COM1, a plug that echoes
#   ./dev demo pair [OPTIONS]   null-modem check, COM2 driven, COM3 far end
#   ./dev demo list [--open]    the ports as the checker finds them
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

# shellcheck source=../winsupport/wine-env.sh
source winsupport/wine-env.sh
mode=(loopback "$WINE_LOOPBACK_PORT")
case "${1:-}" in
    pair) mode=(pair "$WINE_CABLE_PORT" "$WINE_CABLE_FAR_PORT"); shift ;;
    list | show) mode=("$1"); shift ;;
    loopback) shift ;;
esac

trap wine_env_down EXIT
wine_env_up "$BUILD" || exit 1

wine_env_log "COM$WINE_LOOPBACK_PORT: loopback plug," \
    "COM$WINE_CABLE_PORT <-> COM$WINE_CABLE_FAR_PORT: null-modem cable (pseudo-terminals)"
[ "${mode[0]}" = list ] &&
    wine_env_log "also COM$WINE_WIDE_CABLE_PORT <-> COM$WINE_WIDE_CABLE_FAR_PORT: a second cable," \
        "COM$WINE_REFUSED_PORT: refused, the other numbers to COM16: missing paths;" \
        "above COM16: the machine's own devices, not reached from here"
# The checker's log file, if a failure writes one, stays in the build tree.
cd "$BUILD/bin" || exit 1
wine_env_run ./portcheck.exe "${mode[@]}" "$@" 2> >(grep -Ev '^[0-9a-f]{4}:(fixme|err|warn):' >&2)
status=$?
exit $status
