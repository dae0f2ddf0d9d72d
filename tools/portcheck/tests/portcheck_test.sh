#!/usr/bin/env bash
# The port checker under Wine, against the virtual ports of
# winsupport/wine-env.sh.
#   portcheck_test.sh CHECK BUILD_DIR
# CHECK: arguments | loopback | pair | open_fails | far_end_gone
set -uo pipefail
check=$1
BUILD=$(cd "$2" && pwd)
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
CHECKER="$BUILD/bin/portcheck.exe"
# shellcheck source=../../../winsupport/wine-env.sh
source "$HERE/../../../winsupport/wine-env.sh"
loop=$WINE_LOOPBACK_PORT

failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }
pass() { printf 'ok:   %s\n' "$*"; }

WORK="$BUILD/portcheck-tests/$check"
rm -rf "$WORK" && mkdir -p "$WORK"
cd "$WORK" || exit 1

trap wine_env_down EXIT
wine_env_up "$BUILD" || exit 1

# run_checker LIMIT NAME ARGS...: runs the checker with a time limit; its
# output lands in NAME.out and NAME.err, its exit status in $status.
run_checker() {
    local limit=$1 name=$2
    shift 2
    timeout -k 5 "$limit" "$WINE_ENV_WINE" "$CHECKER" "$@" >"$name.out" 2>"$name.err"
    status=$?
    # The Windows console ends its lines with CR LF.
    sed -i 's/\r$//' "$name.out" "$name.err"
}

verdict_of() { grep -E '^(loopback|pair) (OK|FAILED)' "$1.out"; }

expect_exit() { # NAME WANTED
    if [ "$status" = "$2" ]; then pass "$1: exit $2"; else fail "$1: exit $status, wanted $2"; cat "$1.out" "$1.err"; fi
}

expect_line() { # NAME FILE-SUFFIX PATTERN
    if grep -Eq -- "$3" "$1.$2"; then pass "$1: $3"; else fail "$1: no line matching '$3' in $1.$2"; cat "$1.$2"; fi
}

check_arguments() {
    # Each case: arguments | what the one-line error must say.
    local cases=(
        "loopback $loop --baud abc|--baud: 'abc' is not a whole number"
        "loopback $loop --count 5000|--count: '5000' is not a whole number from 1 to 1024"
        "loopback $loop --count 0|--count: '0'"
        "loopback $loop --colour red|unknown option '--colour'"
        "loopback $loop --parity x|--parity: 'x' is not one of"
        "loopback $loop --data 9|--data: '9'"
        "loopback $loop --stop 1.5|--stop: '1.5'"
        "loopback $loop --timeout|--timeout needs a value"
        "loopback|loopback takes one port number"
        "pair 1|pair takes two port numbers"
        "pair 2 2|two different ports"
        "loopback 0|port '0' is not a number from 1 to 255"
        "echo 3|unknown mode 'echo'"
        "|no mode given"
    )
    local entry args wanted n=0
    for entry in "${cases[@]}"; do
        args=${entry%%|*}
        wanted=${entry#*|}
        n=$((n + 1))
        # The traces show every file the checker opens and every DLL it loads.
        # shellcheck disable=SC2086
        WINEDEBUG=+file,+loaddll run_checker 30 "case$n" $args
        local name="case$n ($args)"
        [ "$status" = 2 ] || fail "$name: exit $status, wanted 2"
        local said first
        said=$(grep -Ev '^[0-9a-f]{4}:(trace|warn|err|fixme):' "case$n.err")
        first=$(head -n1 <<<"$said")
        [[ $first == "portcheck: "* ]] && grep -qF -- "$wanted" <<<"$first" ||
            fail "$name: first line is not the error saying '$wanted': $first"
        grep -q '^usage: portcheck loopback N' <<<"$said" || fail "$name: no usage after the error"
        [ -s "case$n.out" ] && fail "$name: wrote to stdout"
        grep -q 'trace:loaddll.*Sevrinport' "case$n.err" && fail "$name: loaded the library"
        grep -Eq 'NtCreateFile.*name=L"\\\\\?\?\\\\COM[0-9]' "case$n.err" && fail "$name: opened a port"
        pass "$name"
    done
    run_checker 30 help --help
    expect_exit help 0
    expect_line help out '^examples:'
}

check_loopback() {
    run_checker 60 plain loopback "$loop"
    expect_exit plain 0
    expect_line plain out '^loopback OK: 64 of 64 bytes echoed at 9600 8N1$'
    # Every call of the exchange shows up as a row, in order.
    local calls
    calls=$(grep -oE '^  (OpenComm32|SetCommState32|WriteBuff32|WriteComm32|ReadComm32|ReadBuff32|GetCommError32|CloseComm32) +(\[-?[0-9]|"|->)' plain.out |
        awk '{print $1}' | uniq | tr '\n' ' ')
    [ "$calls" = "OpenComm32 SetCommState32 WriteBuff32 WriteComm32 ReadComm32 ReadBuff32 ReadComm32 ReadBuff32 GetCommError32 CloseComm32 " ] &&
        pass "plain: rows in exchange order" || fail "plain: rows out of order: $calls"
    expect_line plain out '^  SetCommState32 +\[9600 110 8 1 -1\] +-> \[9600 0 8 1 0\] += 1 '
    expect_line plain out '^  GetCommError32 .*= 1 +line clean, 0 bytes waiting'
    [ -e Sevrinport.txt ] && fail "plain: a clean run left a log file"

    run_checker 120 options loopback "$loop" --parity e --data 7 --stop 2 --baud 19200 --count 1024 --repeat 5
    expect_exit options 0
    expect_line options out '^loopback OK: 5120 of 5120 bytes echoed at 19200 7E2 in 5 exchanges$'
    expect_line options out '^  SetCommState32 +\[19200 101 7 2 -1\] +-> \[19200 2 7 2 0\]'
    expect_line options out '^progress: 5/5 exchanges, 5120 of 5120 bytes as sent, 0 errors'
    expect_line options out '^throughput: 5120 bytes as sent in .*0 of 5 exchanges with errors$'
}

check_pair() {
    local near=$WINE_CABLE_PORT far=$WINE_CABLE_FAR_PORT
    run_checker 60 cable-a pair "$near" "$far"
    expect_exit cable-a 0
    expect_line cable-a out "^pair OK: 64 of 64 bytes COM$near->COM$far and 64 of 64 bytes COM$far->COM$near at 9600 8N1\$"
    expect_line cable-a out "far end COM$far ReadFile -> 64 of 64 bytes, all as sent"
    # Two-digit numbers, the cable driven from its other end, and a pattern
    # shorter than one 3-byte read.
    near=$WINE_WIDE_CABLE_FAR_PORT far=$WINE_WIDE_CABLE_PORT
    run_checker 60 cable-b pair "$near" "$far" --count 2 --parity o
    expect_exit cable-b 0
    expect_line cable-b out "^pair OK: 2 of 2 bytes COM$near->COM$far and 2 of 2 bytes COM$far->COM$near at 9600 8O1\$"
    # Nothing at the far end of the loopback plug answers as a cable would.
    run_checker 60 no-far-end pair "$loop" "$WINE_UNMAPPED_PORT"
    [ "$status" != 0 ] && pass "no-far-end: exit $status" || fail "no-far-end: passed a pair with no cable"
    expect_line no-far-end out '^pair FAILED'
}

check_open_fails() {
    # The refused port is a directory: the open itself is refused.
    local refused=$WINE_REFUSED_PORT
    run_checker 60 refused loopback "$refused"
    expect_exit refused 1
    expect_line refused out "^  OpenComm32 +\\[$refused 0 0 0\\] +-> \\[$refused 0 0 -1\\] += -1 +COM$refused could not be opened"
    expect_line refused out "^loopback FAILED at OpenComm32: COM$refused could not be opened .*error 5 \\(0x5\\)"
    grep -Eq '^  (SetCommState32|WriteComm32|ReadComm32|CloseComm32) +\[-?[0-9]' refused.out && fail "refused: went on past the open"

    # The unmapped port names a path that does not exist; this Wine opens it
    # anyway and the first call that needs the device fails.
    run_checker 60 missing loopback "$WINE_UNMAPPED_PORT"
    expect_exit missing 1
    expect_line missing out \
        "^loopback FAILED at SetCommState32: COM$WINE_UNMAPPED_PORT did not take 9600 8N1 \\(returned 0; .*error 1 \\(0x1\\)"

}

check_far_end_gone() {
    # The loopback plug is pulled while the checker runs exchange after exchange.
    timeout -k 5 60 "$WINE_ENV_WINE" "$CHECKER" loopback "$loop" --repeat 1000000 --timeout 300 >gone.out 2>gone.err &
    local checker_pid=$!
    local i
    for i in $(seq 1 100); do grep -q '^  CloseComm32\|^exchange 1 of' gone.out 2>/dev/null && break; sleep 0.1; done
    sleep 1
    kill "$(cat "$WINE_PORTS/loopback.pid")"
    local started=$SECONDS
    wait "$checker_pid"
    status=$?
    sed -i 's/\r$//' gone.out gone.err
    [ "$status" = 124 ] || [ "$status" = 137 ] && fail "gone: the checker hung"
    expect_exit gone 1
    [ $((SECONDS - started)) -le 20 ] && pass "gone: stopped $((SECONDS - started)) s after the plug went" ||
        fail "gone: took $((SECONDS - started)) s to stop"
    expect_line gone out '^exchange [0-9]+ of 1000000 went wrong:$'
    # Whichever call meets the pulled plug first fails: the write (the pty
    # is gone), the read that waits for the echo (then the line query), or,
    # when the plug goes while that read is under way, the read itself.
    expect_line gone out '^  dialog: (Write Error \| Write 64 bytes|Read Error \| Read 3 bytes|GetCommError32 Error \|   GetCommError error = 0x[0-9a-f]+:[0-9]+; ID='"$loop"':[0-9]+\\n)$'
    expect_line gone out '^loopback FAILED at (WriteComm32: the write failed: error [0-9]+|ReadComm32: the read failed: error [0-9]+|ReadComm32: only [0-9]+ of 64 bytes came back within 300 ms)'
    expect_line gone out '^  CloseComm32 .*= 1 +closed$'
}

case "$check" in
    arguments | loopback | pair | open_fails | far_end_gone) "check_$check" ;;
    *) echo "unknown check: $check"; exit 2 ;;
esac
[ "$failures" = 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
