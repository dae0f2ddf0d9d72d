#!/usr/bin/env bash
# The port checker under Wine, against the virtual ports of
# winsupport/wine-env.sh.
#   portcheck_test.sh CHECK BUILD_DIR
# CHECK: arguments | loopback | pair | open_fails | far_end_gone | not_taken |
#        list | show | network | loop | replay
set -uo pipefail
check=$1
BUILD=$(cd "$2" && pwd)
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
CHECKER="$BUILD/bin/portcheck.exe"
# shellcheck source=../../../winsupport/wine-env.sh
source "$HERE/../../../winsupport/wine-env.sh"
# shellcheck source=../../../winsupport/network-env.sh
source "$HERE/../../../winsupport/network-env.sh"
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
        "list 3|list takes no port number"
        "show|show takes one port number"
        "show 1 2|show takes one port number"
        "show 256|port '256' is not a number from 1 to 255"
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

    # A pseudo-terminal keeps 8 data bits and no parity whatever it is asked.
    run_checker 120 options loopback "$loop" --parity e --data 7 --stop 2 --baud 19200 --count 1024 --repeat 5
    expect_exit options 4
    expect_line options out '^loopback NOT AS ASKED: every byte came back as sent, but not at 19200 7E2: '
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
    run_checker 60 cable-b pair "$near" "$far" --count 2
    expect_exit cable-b 0
    expect_line cable-b out "^pair OK: 2 of 2 bytes COM$near->COM$far and 2 of 2 bytes COM$far->COM$near at 9600 8N1\$"
    # A pseudo-terminal keeps no parity, whatever both ends are asked for.
    run_checker 60 cable-b-odd pair "$near" "$far" --count 2 --parity o
    expect_exit cable-b-odd 4
    expect_line cable-b-odd out '^pair NOT AS ASKED: every byte came back as sent, but not at 9600 8O1: SetCommState32 reported success, yet the driver holds parity .* where parity odd was asked for$'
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

# The numbers of 1..16 that open as serial ports: the plug and both
# cables. Every other one but the refused number names a missing path,
# which this Wine still opens.
FREE_PORTS=" $loop $WINE_CABLE_PORT $WINE_CABLE_FAR_PORT $WINE_WIDE_CABLE_PORT $WINE_WIDE_CABLE_FAR_PORT "

# Every pseudo-terminal of the environment given settings that no driver
# default has, and their settings as one text to compare before and after.
PTYS=(loopback cable-a.1 cable-a.2 cable-b.1 cable-b.2)
mark_port_settings() {
    local p
    for p in "${PTYS[@]}"; do stty -F "$WINE_PORTS/$p" 19200 cstopb crtscts ixon ixoff 2>/dev/null; done
}
port_settings() {
    local p
    for p in "${PTYS[@]}"; do printf '%s %s\n' "$p" "$(stty -F "$WINE_PORTS/$p" -g)"; done
}
expect_settings_kept() { # NAME BEFORE
    local after
    after=$(port_settings)
    if [ "$after" = "$2" ]; then pass "$1: no port's settings changed"; else
        fail "$1: port settings changed"
        diff <(printf '%s\n' "$2") <(printf '%s\n' "$after")
    fi
}

check_not_taken() {
    run_checker 60 not-taken loopback "$loop" --parity e --data 7
    expect_exit not-taken 4
    expect_line not-taken out '^loopback NOT AS ASKED: every byte came back as sent, but not at 9600 7E1: SetCommState32 reported success, yet the driver holds 8 data bits, parity none where 7 data bits, parity even were asked for$'
    grep -q '^loopback OK' not-taken.out && fail "not-taken: still says OK"
    # What the pseudo-terminal does take is not named.
    run_checker 60 taken loopback "$loop" --baud 19200 --stop 2
    expect_exit taken 0
    expect_line taken out '^loopback OK: 64 of 64 bytes echoed at 19200 8N2$'
    run_checker 30 help --help
    expect_line help out '^ +4 the exchanges passed, but the driver holds other settings'
}

# A free TCP port on this host for a server of the test's own.
free_tcp_port() {
    python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Devices of the Ports class as the machine's drivers would register them,
# each row: instance id | PortName | friendly name | first hardware id.
PORTS_CLASS_DEVICES=(
    'USB\VID_0403&PID_6001\A600TEST|COM10|USB Serial Port (COM10)|USB\VID_0403&PID_6001&REV_0600'
    'FTDIBUS\VID_0403+PID_6015+DN0ABCDEA\0000|COM11|USB Serial Port (COM11)|FTDIBUS\COMPORT&VID_0403&PID_6015'
    'USB\VID_2341&PID_0043&MI_00\6&1F2E3D4C&0&0000|COM2|Arduino Uno (COM2)|USB\VID_2341&PID_0043&MI_00'
    'ACPI\PNP0501\0|COM3|Communications Port (COM3)|ACPI\PNP0501'
    'ACPI\PNP0400\0|LPT1|Printer Port (LPT1)|ACPI\PNP0400'
    'ROOT\PORTS\0000|COM99|Virtual port (COM99)|ROOT\VIRTUALPORT'
)
# ports_class_registry add|remove: the devices above in the prefix's registry.
ports_class_registry() {
    python3 - "$1" "${PORTS_CLASS_DEVICES[@]}" >"$WORK/ports-class.reg" <<'PY'
import sys
def hex_sz(text, multi):
    data = text.encode("ascii") + (b"\0\0" if multi else b"\0")
    return ",".join("%02x" % b for b in data)
print("REGEDIT4\n")
for row in sys.argv[2:]:
    instance, port, friendly, hardware = row.split("|")
    key = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Enum\\" + instance
    if sys.argv[1] == "remove":
        print("[-%s]\n" % key)
        continue
    print("[%s]" % key)
    print('"ClassGUID"="{4d36e978-e325-11ce-bfc1-08002be10318}"')
    print('"FriendlyName"=hex(1):%s' % hex_sz(friendly, False))
    print('"HardwareID"=hex(7):%s\n' % hex_sz(hardware, True))
    print('[%s\\Device Parameters]' % key)
    print('"PortName"="%s"\n' % port)
PY
    "$WINE_ENV_WINE" regedit /S "$WORK/ports-class.reg" >/dev/null 2>&1
}

check_list() {
    ports_class_registry add
    # A copy of the checker and the library with a settings file beside
    # them, run from elsewhere: the file is found beside the library.
    mkdir -p app bare
    cp "$BUILD/bin/portcheck.exe" "$BUILD/bin/Sevrinport.dll" app/
    cp "$BUILD/bin/Sevrinport.dll" bare/
    local server_port
    server_port=$(free_tcp_port)
    socat "tcp-listen:$server_port,bind=127.0.0.1,reuseaddr,fork" exec:cat </dev/null >/dev/null 2>&1 &
    WINE_ENV_PIDS+=($!)
    local i
    for i in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$server_port") 2>/dev/null && break; sleep 0.05; done
    # One server that answers, one that is not there, one key that is no port.
    printf '[Ports]\r\nCOM1=socket://127.0.0.1:%s\r\nCOM%s=rfc2217://127.0.0.1:9\r\nPrinter=socket://127.0.0.1:9\r\n' \
        "$server_port" "$WINE_REFUSED_PORT" >app/Sevrinport.ini
    mark_port_settings
    local before
    before=$(port_settings)
    CHECKER="$WORK/app/portcheck.exe" run_checker 60 list list
    expect_exit list 0
    expect_settings_kept list "$before"

    # The machine's section: one row per port, sorted by number.
    local machine rows n state numbers=""
    machine=$(awk '/^  port  /{on=1} on&&/^$/{exit} on' list.out)
    rows=$(grep -E '^  COM[0-9]+ ' <<<"$machine")
    numbers=$(sed -E 's/^  COM([0-9]+) .*/\1/' <<<"$rows" | tr '\n' ' ')
    [ "$numbers" = "$(tr ' ' '\n' <<<"$numbers" | grep . | sort -n | tr '\n' ' ')" ] &&
        pass "list: sorted by number" || fail "list: not sorted: $numbers"
    for n in $(seq 1 16); do
        local row
        row=$(grep -E "^  COM$n " <<<"$rows")
        if [ -z "$row" ]; then fail "list: no row for COM$n"; continue; fi
        [[ $row =~ ^\ \ COM$n\ +\\Device\\Serial$((n - 1))\ +\\Device\\Serial$((n - 1))\ +(.*)$ ]] ||
            { fail "list: COM$n row lacks its device or SERIALCOMM name: $row"; continue; }
        state=${BASH_REMATCH[1]}
        if [[ $FREE_PORTS == *" $n "* ]]; then
            [ "$state" = free ] || fail "list: COM$n is '$state', wanted free"
        elif [ "$n" = "$WINE_REFUSED_PORT" ]; then
            [[ $state == "in use: error 5 (0x5): "* ]] || fail "list: COM$n is '$state', wanted in use, error 5"
        else
            [[ $state == "opens, but answers no serial-port call: error 1 (0x1): "* ]] ||
                fail "list: COM$n is '$state', wanted: opens, but no serial port"
        fi
    done
    pass "list: COM1..COM16 as the environment maps them"
    # Above 16 only the machine's own devices, which the environment hides:
    # one that opened as a serial port would be a real one.
    grep -E '^  COM(1[7-9]|[2-9][0-9]|[0-9]{3}) .* free$' <<<"$rows" && fail "list: opened a port of the machine"

    # The network section: each asked through the library.
    expect_line list out '^ports mapped to network servers by \[Ports\] in .*\\app\\Sevrinport.ini; each asked through OpenComm32 and CloseComm32:$'
    expect_line list out "^  COM1 +socket://127.0.0.1:$server_port +answers: OpenComm32 returned network handle [0-9]+, CloseComm32 closed it$"
    expect_line list out "^  COM$WINE_REFUSED_PORT +rfc2217://127.0.0.1:9 +does not answer: OpenComm32 returned -1"
    expect_line list out "^  Printer +socket://127.0.0.1:9 +not asked: 'Printer' is no COMn name$"
    [ -e Sevrinport.txt ] || [ -e app/Sevrinport.txt ] && fail "list: wrote a log file"

    # What the Ports class knows, under the row of its port.
    local known
    for known in \
        'COM10|"USB Serial Port (COM10)", hardware id USB\VID_0403&PID_6001&REV_0600; USB vendor 0403 product 6001, serial number A600TEST' \
        'COM11|"USB Serial Port (COM11)", hardware id FTDIBUS\COMPORT&VID_0403&PID_6015; USB vendor 0403 product 6015, serial number DN0ABCDEA' \
        'COM2|"Arduino Uno (COM2)", hardware id USB\VID_2341&PID_0043&MI_00; USB vendor 2341 product 0043, serial number none' \
        'COM3|"Communications Port (COM3)", hardware id ACPI\PNP0501'; do
        grep -A1 -E "^  ${known%%|*} " list.out | tail -n1 | grep -qxF "          Ports class: ${known#*|}" &&
            pass "list: ${known%%|*} as the Ports class knows it" || fail "list: ${known%%|*}: not '${known#*|}'"
    done
    # A number only the class knows is listed too; it does not open here.
    expect_line list out '^  COM99 +- +- +cannot open: error 2 \(0x2\)'
    grep -q 'LPT1' list.out && fail "list: listed a parallel port"
    ports_class_registry remove

    run_checker 60 bare list --dll 'bare\Sevrinport.dll'
    expect_exit bare 0
    expect_line bare out '^no ports mapped to network servers: there is no .*\\bare\\Sevrinport.ini$'
    # Without the library the machine's ports are still listed.
    run_checker 60 no-library list --dll 'nowhere\Sevrinport.dll'
    expect_exit no-library 3
    expect_line no-library out '^  COM1 +\\Device\\Serial0 '
    expect_line no-library out '^network ports: not known, cannot load nowhere\\Sevrinport.dll: error 126 '
}

check_show() {
    mark_port_settings
    # Five bytes wait at the near end of cable "b".
    local before port=$WINE_WIDE_CABLE_PORT
    printf 'hello' >"$(wine_env_link_of "$WINE_WIDE_CABLE_FAR_PORT")"
    before=$(port_settings)
    run_checker 60 show show "$port"
    expect_exit show 0
    expect_line show out "^portcheck: the driver's state of COM$port, read only"
    # What the test set from the Linux side, read back field by field.
    local wanted
    for wanted in '^  BaudRate +19200 baud$' '^  ByteSize +8 data bits$' '^  Parity +0 none$' \
        '^  StopBits +2 \(2 stop bits\)$' '^  fOutxCtsFlow +1 on' '^  fOutX +1 on' '^  fInX +1 on' \
        '^  fDtrControl +[0-9] DTR_CONTROL_' '^  XonChar +0x11 \(XON\)$' '^  XoffChar +0x13 \(XOFF\)$' \
        '^  ReadTotalTimeoutConstant +[0-9]+$' '^  dwMaxBaud +' '^  dwMaxRxQueue +' '^  dwSettableParams +0x' \
        '^  cbInQue +5 bytes waiting to be read$' '^  cbOutQue +0 bytes waiting to be sent$'; do
        expect_line show out "$wanted"
    done
    # A pseudo-terminal has no modem lines: said, and the queues still follow.
    grep -A1 '^modem lines (GetCommModemStatus):$' show.out | grep -q '^  the driver cannot say: error ' &&
        pass "show: no modem lines, said so" || fail "show: modem lines not as a pty has them"
    # Read only: the bytes still wait, and nothing was set.
    run_checker 60 again show "$port"
    expect_line again out '^  cbInQue +5 bytes waiting to be read$'
    expect_settings_kept show "$before"

    run_checker 60 refused show "$WINE_REFUSED_PORT"
    expect_exit refused 1
    expect_line refused out "^portcheck: COM$WINE_REFUSED_PORT cannot be opened: error 5 \(0x5\)"
    # A number mapped to a missing path opens but answers nothing: every
    # section says so and the next one goes on.
    run_checker 60 missing show "$WINE_UNMAPPED_PORT"
    expect_exit missing 0
    [ "$(grep -c '^  the driver cannot say: error ' missing.out)" = 5 ] &&
        pass "missing: all five sections went on" || fail "missing: not every section said why"
}

# The unchanged checker beside a copy of the library whose Sevrinport.ini
# maps the loopback number to pySerial's RFC 2217 server, which serves one
# end of a pseudo-terminal pair, and an unmapped number to a TCP echo.
check_network() {
    network_env_up || exit 1
    mkdir -p app
    cp "$BUILD/bin/portcheck.exe" "$BUILD/bin/Sevrinport.dll" app/
    local url echo_url far=$WINE_NETWORK_FAR_PORT sock=$WINE_UNMAPPED_PORT
    # pySerial's server takes the next client only once it has seen the last go.
    url="rfc2217://127.0.0.1:$(cat "$WINE_PORTS/rfc2217.port")?connect_timeout_ms=8000&read_timeout_ms=1000"
    echo_url="socket://127.0.0.1:$(cat "$WINE_PORTS/echo.port")?read_timeout_ms=1000"
    printf '[Ports]\r\nCOM%s=%s\r\nCOM%s=%s\r\n' "$loop" "$url" "$sock" "$echo_url" >app/Sevrinport.ini
    CHECKER="$WORK/app/portcheck.exe"

    run_checker 60 net-list list
    expect_exit net-list 0
    expect_line net-list out "^  COM$loop +rfc2217://127\\.0\\.0\\.1:[0-9]+\\?connect_timeout_ms=8000&read_timeout_ms=1000 +answers: OpenComm32 returned network handle [0-9]+, CloseComm32 closed it$"
    expect_line net-list out "^  COM$sock +socket://127\\.0\\.0\\.1:[0-9]+\\?read_timeout_ms=1000 +answers: OpenComm32 returned network handle "

    # The served pty's other end as the far end of a pair.
    run_checker 120 net-pair pair "$loop" "$far"
    expect_exit net-pair 0
    expect_line net-pair out "^pair OK: 64 of 64 bytes COM$loop->COM$far and 64 of 64 bytes COM$far->COM$loop at 9600 8N1\$"

    # Now the far end echoes, as a loopback plug behind the server would.
    socat "$WINE_PORTS/netpty.far,raw,echo=0" PIPE </dev/null >/dev/null 2>&1 &
    WINE_ENV_PIDS+=($!)
    # A pseudo-terminal takes only 8N1, and pySerial's server ends on a
    # setting its port refuses: the baud rate is what can be seen to arrive.
    run_checker 120 net-loop loopback "$loop" --baud 19200 --count 1024 --repeat 3
    expect_exit net-loop 0
    expect_line net-loop out '^loopback OK: 3072 of 3072 bytes echoed at 19200 8N1 in 3 exchanges$'
    expect_line net-loop out "^  checker: handle [0-9]+ is the library's network handle for COM$loop = rfc2217://.*: no SetCommTimeouts, PurgeComm or GetCommState on it"
    expect_line net-loop out "^  checker: reads end after the map's read_timeout_ms=1000 instead of --timeout$"
    expect_line net-loop out '^  checker: the server confirmed 19200 8N1 when SetCommState32 returned nonzero'
    grep -q 'SetCommTimeouts on handle\|PurgeComm on handle\|the driver now holds' net-loop.out &&
        fail "net-loop: a Win32 call on the library's network handle"
    # What the checker asked for reached the pseudo-terminal the server serves.
    local line
    line=$(stty -a -F "$WINE_PORTS/netpty.server" | tr '\n' ' ')
    local want
    for want in 'speed 19200 baud' ' cs8 ' ' -parenb ' ' -cstopb '; do
        [[ " $line " == *"$want"* ]] && pass "net-loop: the pty holds '$want'" ||
            fail "net-loop: the pty does not hold '$want': $line"
    done
    [ -e app/Sevrinport.txt ] && fail "net-loop: a clean run left a log file"

    run_checker 60 net-socket loopback "$sock"
    expect_exit net-socket 0
    expect_line net-socket out '^loopback OK: 64 of 64 bytes echoed at 9600 8N1$'
    expect_line net-socket out '^  checker: socket:// keeps the line settings on the server: SetCommState32 sent nothing'
}

# The library-call rows of a run, with the handle the open gave written H
# and the columns' padding squeezed: what a replay must give again.
call_rows() { # NAME
    local handle
    handle=$(sed -n 's/^  OpenComm32 .* is open, handle \(-\?[0-9]*\)$/\1/p' "$1.out" | head -n1)
    grep -E '^  (OpenComm32|SetCommState32|WriteBuff32|WriteComm32|ReadComm32|ReadBuff32|GetCommError32|CloseComm32|\.\.\.) ' "$1.out" |
        sed -E "s/(^|[^0-9])${handle:-none}([^0-9]|\$)/\1H\2/g; s/(^|[^0-9])${handle:-none}([^0-9]|\$)/\1H\2/g; s/ +/ /g"
}

# The library's own loopback plug, on a number with no device behind it:
# the checker's exchange, with no pseudo-terminal at all.
check_loop() {
    local n=$WINE_UNMAPPED_PORT
    mkdir -p app
    cp "$BUILD/bin/portcheck.exe" "$BUILD/bin/Sevrinport.dll" app/
    printf '[Ports]\r\nCOM%s=loop://\r\n' "$n" >app/Sevrinport.ini
    CHECKER="$WORK/app/portcheck.exe"
    [ -e "$(wine_env_link_of "$n")" ] && fail "loop: COM$n has a device behind it"
    run_checker 60 loop loopback "$n" --count 1024 --repeat 3 --baud 115200 --parity e --data 7
    expect_exit loop 0
    expect_line loop out '^loopback OK: 3072 of 3072 bytes echoed at 115200 7E1 in 3 exchanges$'
    expect_line loop out "^  checker: handle [0-9]+ is the library's loopback handle for COM$n = loop://: no SetCommTimeouts"
    grep -q 'SetCommTimeouts on handle\|PurgeComm on handle' loop.out && fail "loop: a Win32 call on the library's handle"
    [ -e app/Sevrinport.txt ] && fail "loop: a clean run left a log file"
    run_checker 30 loop-list list
    expect_line loop-list out "^  COM$n +loop:// +answers: OpenComm32 returned loopback handle [0-9]+, CloseComm32 closed it$"
}

# Recorded on the Wine loopback with the trace on, then replayed with the
# pseudo-terminal gone: the same library-call rows and the same verdict.
check_replay() {
    mkdir -p app
    cp "$BUILD/bin/portcheck.exe" "$BUILD/bin/Sevrinport.dll" app/
    CHECKER="$WORK/app/portcheck.exe"
    SEVRINPORT_TRACE='line-trace.txt' run_checker 60 recorded loopback "$loop" --count 200 --repeat 2
    expect_exit recorded 0
    mv line-trace.txt app/line-trace.txt || fail "recorded: no trace written"
    kill "$(cat "$WINE_PORTS/loopback.pid")" 2>/dev/null
    rm -f "$WINE_PORTS/loopback"
    # A relative path is the library's folder's.
    printf '[Ports]\r\nCOM%s=replay://line-trace.txt\r\n' "$loop" >app/Sevrinport.ini
    run_checker 60 replayed loopback "$loop" --count 200 --repeat 2
    expect_exit replayed 0
    expect_line replayed out "^  checker: handle [0-9]+ is the library's replay handle for COM$loop = replay://line-trace.txt"
    local verdict_recorded verdict_replayed
    verdict_recorded=$(verdict_of recorded)
    verdict_replayed=$(verdict_of replayed)
    [ -n "$verdict_recorded" ] && [ "$verdict_recorded" = "$verdict_replayed" ] &&
        pass "replayed: the same verdict: $verdict_replayed" ||
        fail "replayed: verdict '$verdict_replayed', recorded '$verdict_recorded'"
    if diff <(call_rows recorded) <(call_rows replayed) >rows.diff; then
        pass "replayed: the same library-call rows ($(call_rows replayed | wc -l) rows)"
    else
        fail "replayed: library-call rows differ:"; cat rows.diff
    fi
    [ -e app/Sevrinport.txt ] && { fail "replayed: a log entry was written"; cat app/Sevrinport.txt; }

}

case "$check" in
    arguments | loopback | pair | open_fails | far_end_gone | not_taken | list | show | network | loop | replay) "check_$check" ;;
    *) echo "unknown check: $check"; exit 2 ;;
esac
[ "$failures" = 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
