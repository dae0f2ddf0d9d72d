#!/usr/bin/env bash
# portcheck view's pages in headless Chromium.
#   view-test.sh pages|budget|scale BUILD_DIR
# pages:  the committed recordings' pages, and a hostile one's
# budget: the pages of 64 MB recordings (one long session, many short ones)
# scale:  a trace recorded on COM1 with a scale at the far end of its pty
set -uo pipefail
mode=$1
BUILD=$(cd "$2" && pwd)
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
# shellcheck source=../../winsupport/wine-env.sh
source "$ROOT/winsupport/wine-env.sh"

if [ ! -x "${CHROMIUM:-/usr/lib/chromium/chromium}" ]; then
    echo "no Chromium at ${CHROMIUM:-/usr/lib/chromium/chromium}: ./dev deps installs it"
    exit 1
fi

# The page names DejaVu first: without it a screenshot changes by machine.
if ! fc-list 2>/dev/null | grep -q 'DejaVu Sans'; then
    echo "no DejaVu Sans font: ./dev deps installs fonts-dejavu-core"
    exit 1
fi

WORK="$BUILD/view-tests/$mode"
rm -rf "$WORK" && mkdir -p "$WORK"
cd "$WORK" || exit 1
scale_pid=
finish() {
    [ -n "$scale_pid" ] && kill "$scale_pid" 2>/dev/null
    wine_env_down
}
trap finish EXIT
wine_env_up "$BUILD" || exit 1

# view NAME: the page of NAME.txt, beside it; stops the test when refused.
view() {
    /usr/bin/time -f '%e %M' -o "$1.usage" timeout -k 5 120 "$WINE_ENV_WINE" "$BUILD/bin/portcheck.exe" view "$1.txt" \
        >"$1.out" 2>"$1.err"
    local status=$?
    sed -i 's/\r$//' "$1.out"
    if [ "$status" != 0 ] || [ ! -s "$1.html" ]; then
        echo "FAIL: portcheck view $1.txt: exit $status"; cat "$1.out" "$1.err"; exit 1
    fi
    figures "portcheck view" "$1"
}

# figures WHAT NAME: the time and memory of the run that NAME.usage holds.
figures() {
    local seconds kilobytes
    read -r seconds kilobytes <"$2.usage"
    echo "[ figures ] $1 $2.txt ($(stat -c %s "$2.txt") bytes): $seconds s, at most $((kilobytes / 1024)) MB resident"
}

# summarise NAME: portcheck replay's summary of NAME.txt, in one pass too.
summarise() {
    /usr/bin/time -f '%e %M' -o "$1.usage" timeout -k 5 120 "$WINE_ENV_WINE" "$BUILD/bin/portcheck.exe" replay "$1.txt" \
        >"$1.summary" 2>&1 || { echo "FAIL: portcheck replay $1.txt"; tail -3 "$1.summary"; exit 1; }
    figures "portcheck replay" "$1"
}

case "$mode" in
    pages)
        cp "$ROOT/tests/samples/trace-format-2.txt" "$HERE/recordings/hostile.txt" "$HERE/recordings/marks.txt" \
            "$ROOT/tools/portcheck/tests/summaries/sessions-of-several-processes.txt" .
        "$WINE_ENV_WINE" "$BUILD/bin/make_recording.exe" processes many-processes.txt 1500
        # A scale's device written by hand: quoted text and bare hex bytes.
        printf '%s\r\n' 'Sevrinport trace format 2, hand-written: a scale on COM7' \
            '    note       asked for its weight, it answers with one line' \
            '    sent       "W\r"' '    received   "ST,GS,  12.5 kg\r\n"' '    sent       57 0d' \
            '    received   "ST,GS,"' '    received   20 20 31 32 2e 37 20 6b 67 0d 0a' '    received   ""' >hand-written.txt
        for name in trace-format-2 sessions-of-several-processes hostile marks many-processes hand-written; do
            view "$name"
        done
        ;;
    budget)
        "$WINE_ENV_WINE" "$BUILD/bin/make_recording.exe" long full-size-long.txt
        "$WINE_ENV_WINE" "$BUILD/bin/make_recording.exe" short full-size-short.txt
        for name in full-size-long full-size-short; do
            view "$name"
            summarise "$name"
        done
        ;;
    scale)
        # COM1's far end becomes the scale for this run.
        kill "$(cat "$WINE_PORTS/loopback.pid")" 2>/dev/null
        rm -f "$WINE_PORTS/loopback"
        socat "pty,raw,echo=0,link=$WINE_PORTS/loopback" "exec:python3 $HERE/scale_far_end.py" </dev/null >/dev/null 2>&1 &
        scale_pid=$!
        for _ in $(seq 50); do [ -e "$WINE_PORTS/loopback" ] && break; sleep 0.1; done
        SEVRINPORT_TRACE=scale-trace.txt timeout -k 5 60 "$WINE_ENV_WINE" "$BUILD/bin/scale_client.exe" >record.out 2>&1
        grep -q ' ReadComm32 ' scale-trace.txt || { echo "FAIL: no trace was recorded"; cat record.out; exit 1; }
        view scale-trace
        ;;
    *) echo "unknown mode: $mode"; exit 2 ;;
esac
node "$HERE/view_page_test.js" "$mode" "$WORK"
