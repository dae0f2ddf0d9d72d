#!/usr/bin/env bash
# trace-debugstr.sh BUILD_DIR PROGRAM
# SEVRINPORT_TRACE=debugger as a technician sees it under Wine: each trace
# line comes out of OutputDebugStringA on Wine's debugstr channel. Runs the
# test program's child half (a few calls) with the channel on and looks for
# the lines on its error output.
set -euo pipefail
build_dir=$1
program=$2

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../winsupport/wine-env.sh
. "$here/../../winsupport/wine-env.sh"

trap wine_env_down EXIT
trap 'exit 130' INT TERM

wine_env_up "$build_dir"
out="$WINE_PORTS/debugstr.log"
WINEDEBUG=+debugstr SEVRINPORT_TRACE=debugger SEVRINPORT_TRACE_CHILD=1 \
    wine_env_run "$program" --gtest_filter=TraceChild.* >/dev/null 2>"$out" || {
    cat "$out" >&2
    exit 1
}

failed=0
expect() {
    if ! grep -q -- "$1" "$out"; then
        printf 'trace-debugstr: no debugstr line with: %s\n' "$1" >&2
        failed=1
    fi
}
expect 'debugstr:OutputDebugStringA "[0-9]*\.[0-9]\{6\} pid [0-9]* Sevrinport trace format 2, library 4\.0\.0\.6 [36][24]-bit '
expect 'debugstr:OutputDebugStringA "[0-9.]* pid [0-9]* tid [0-9]* WriteBuff32 \\"to the debugger\\" = 0 ([0-9]* us)\\n"'
refused="portNumber=$WINE_REFUSED_PORT"
expect 'debugstr:OutputDebugStringA "[0-9.]* pid [0-9]* tid [0-9]* OpenComm32 begun {'"$refused"' handle=0}\\n"'
expect 'debugstr:OutputDebugStringA "[0-9.]* pid [0-9]* tid [0-9]* OpenComm32 {'"$refused"' handle=0} -> {'"$refused"' handle=-1} = -1 failed: 0x5:5 '
expect 'debugstr:OutputDebugStringA "[0-9.]* pid [0-9]* Sevrinport unloaded\\n"'
if grep -q 'debugstr:OutputDebugStringA "\\n"$' "$out"; then
    printf 'trace-debugstr: a line end sent as a message of its own\n' >&2
    failed=1
fi
if [ $failed != 0 ]; then
    grep debugstr "$out" >&2 || cat "$out" >&2
    exit 1
fi
grep debugstr "$out" | head -4
