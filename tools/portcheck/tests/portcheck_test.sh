#!/usr/bin/env bash
# The port checker under Wine, against the virtual ports of
# winsupport/wine-env.sh.
#   portcheck_test.sh CHECK BUILD_DIR
# CHECK: arguments | loopback | pair | open_fails | far_end_gone | not_taken |
#        list | show | network | settings | loop | replay | recording | summary |
#        view | usb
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
        "show 1 --open|--open goes with list only"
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
FREE_PORTS=" $loop $WINE_CABLE_PORT $WINE_CABLE_FAR_PORT $WINE_WIDE_CABLE_PORT $WINE_WIDE_CABLE_FAR_PORT $WINE_ADAPTER_PORT $WINE_ADAPTER_REPLUG_PORT $WINE_ADAPTER_FAR_PORT "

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
# each row: instance id | PortName | friendly name | first hardware id
# [| location].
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
    instance, port, friendly, hardware, *location = row.split("|")
    key = "HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Enum\\" + instance
    if sys.argv[1] == "remove":
        print("[-%s]\n" % key)
        continue
    print("[%s]" % key)
    print('"ClassGUID"="{4d36e978-e325-11ce-bfc1-08002be10318}"')
    print('"FriendlyName"=hex(1):%s' % hex_sz(friendly, False))
    print('"HardwareID"=hex(7):%s' % hex_sz(hardware, True))
    if location:
        print('"LocationInformation"="%s"' % location[0])
    print()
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
    # Each connection the server takes is a line of its log.
    socat -d -d "tcp-listen:$server_port,bind=127.0.0.1,reuseaddr,fork" exec:cat </dev/null >/dev/null 2>"$WORK/server.log" &
    WINE_ENV_PIDS+=($!)
    local i
    for i in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$server_port") 2>/dev/null && break; sleep 0.05; done
    # One server that answers, one that is not there, an entry that does
    # not parse, and keys that are no port.
    printf '[Ports]\r\nCOM1=socket://127.0.0.1:%s\r\nCOM%s=rfc2217://127.0.0.1:9\r\nCOM4=rfc2217://127.0.0.1:%s?speed=1\r\nPrinter=socket://127.0.0.1:9\r\nCOM0=socket://127.0.0.1:%s\r\n' \
        "$server_port" "$WINE_REFUSED_PORT" "$server_port" "$server_port" >app/Sevrinport.ini
    mark_port_settings
    local before connections
    before=$(port_settings)
    sleep 0.2
    connections=$(grep -c 'accepting connection' server.log)

    # By default it only looks: no port opened, no server connected to.
    CHECKER="$WORK/app/portcheck.exe" WINEDEBUG=+file run_checker 60 look list
    expect_exit look 0
    grep -Eq 'NtCreateFile.*name=L"\\\\\?\?\\\\COM[0-9]' look.err && fail "look: opened a port"
    sleep 0.2
    [ "$(grep -c 'accepting connection' server.log)" = "$connections" ] && pass "look: connected to no server" ||
        fail "look: connected to the server"
    expect_settings_kept look "$before"
    expect_line look out '^portcheck: [0-9]+ COM ports on this machine, by number; none opened \(list --open opens each'
    expect_line look out '^  COM1 +\\Device\\Serial0 +\\Device\\Serial0$'
    expect_line look out '^  COM16 +\\Device\\Serial15 +\\Device\\Serial15$'
    grep -Eq '^  COM[0-9]+ .*(free|in use|cannot open|opens, but)' look.out && fail "look: says whether a port opens"
    expect_line look out '^ports that \[Ports\] in .*\\app\\Sevrinport.ini maps, as the library reads each entry; none connected to'
    expect_line look out "^  COM1 +socket://127.0.0.1:$server_port +network port, raw TCP .*: server 127.0.0.1, TCP port $server_port; "
    expect_line look out "^  COM$WINE_REFUSED_PORT +rfc2217://127.0.0.1:9 +network port, RFC 2217 "
    # A bad entry is refused by the library: no server is asked.
    expect_line look out "^  COM4 +rfc2217://127.0.0.1:$server_port\\?speed=1 +refused: the entry does not parse: an unknown option"
    expect_line look out "^  Printer +socket://127.0.0.1:9 +not asked: 'Printer' is no COMn name$"
    expect_line look out "^  COM0 +socket://127.0.0.1:$server_port +not asked: 'COM0' is no COMn name$"

    CHECKER="$WORK/app/portcheck.exe" run_checker 60 list list --open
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
    expect_line list out "^  COM4 +rfc2217://127.0.0.1:$server_port\\?speed=1 +refused: the entry does not parse: an unknown option"
    expect_line list out "^  Printer +socket://127.0.0.1:9 +not asked: 'Printer' is no COMn name$"
    expect_line list out "^  COM0 +socket://127.0.0.1:$server_port +not asked: 'COM0' is no COMn name$"
    [ -e Sevrinport.txt ] || [ -e app/Sevrinport.txt ] && fail "list: wrote a log file"

    # What the Ports class knows, under the row of its port.
    local known
    for known in \
        'COM10|"USB Serial Port (COM10)", hardware id USB\VID_0403&PID_6001&REV_0600; USB vendor 0403 product 6001, serial number A600TEST' \
        'COM11|"USB Serial Port (COM11)", hardware id FTDIBUS\COMPORT&VID_0403&PID_6015; USB vendor 0403 product 6015, serial number DN0ABCDE, interface 0' \
        'COM2|"Arduino Uno (COM2)", hardware id USB\VID_2341&PID_0043&MI_00; USB vendor 2341 product 0043, serial number none, interface 0' \
        'COM3|"Communications Port (COM3)", hardware id ACPI\PNP0501'; do
        grep -A1 -E "^  ${known%%|*} " list.out | tail -n1 | grep -qxF "          Ports class: ${known#*|}" &&
            pass "list: ${known%%|*} as the Ports class knows it" || fail "list: ${known%%|*}: not '${known#*|}'"
    done
    # Below each USB port, its line for [Ports]: FTDI's serial without the
    # channel letter, as the library reads it.
    for known in \
        'COM10|usb://0403:6001?serial=A600TEST' 'COM11|usb://0403:6015?serial=DN0ABCDE' 'COM2|usb://2341:0043'; do
        grep -A2 -E "^  ${known%%|*} " list.out | tail -n1 |
            grep -qxF "          entry to paste: COM1=${known#*|} (COM1: the number the application opens)" &&
            pass "list: ${known%%|*} pasted as ${known#*|}" || fail "list: ${known%%|*}: not pasted as '${known#*|}'"
    done
    # A number only the class knows is listed too; it does not open here.
    expect_line list out '^  COM99 +- +- +cannot open: error 2 \(0x2\)'
    grep -q 'LPT1' list.out && fail "list: listed a parallel port"
    ports_class_registry remove

    run_checker 60 bare list --dll 'bare\Sevrinport.dll'
    expect_exit bare 0
    expect_line bare out '^no ports mapped to network servers: there is no .*\\bare\\Sevrinport.ini$'
    # Without the library the machine's ports are still listed.
    run_checker 60 no-library list --open --dll 'nowhere\Sevrinport.dll'
    expect_exit no-library 3
    expect_line no-library out '^  COM1 +\\Device\\Serial0 +\\Device\\Serial0 +free$'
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

    # A mapped number is the map's entry, never the machine's port: shown as
    # the library reads it, connected to through the library.
    mkdir -p app
    cp "$BUILD/bin/portcheck.exe" "$BUILD/bin/Sevrinport.dll" app/
    local server_port
    server_port=$(free_tcp_port)
    socat "tcp-listen:$server_port,bind=127.0.0.1,reuseaddr,fork" exec:cat </dev/null >/dev/null 2>&1 &
    WINE_ENV_PIDS+=($!)
    local i
    for i in $(seq 1 100); do (exec 3<>"/dev/tcp/127.0.0.1/$server_port") 2>/dev/null && break; sleep 0.05; done
    printf '[Ports]\r\nCOM%s=socket://127.0.0.1:%s?read_timeout_ms=1000\r\nCOM%s=rfc2217://127.0.0.1:9\r\nCOM%s=socket://127.0.0.1\r\nCOM%s=\r\n' \
        "$port" "$server_port" "$loop" "$WINE_CABLE_PORT" "$WINE_CABLE_FAR_PORT" >app/Sevrinport.ini
    CHECKER="$WORK/app/portcheck.exe" WINEDEBUG=+file run_checker 60 mapped show "$port"
    expect_exit mapped 0
    expect_line mapped out "^portcheck: COM$port is mapped by \\[Ports\\] in .*\\\\app\\\\Sevrinport.ini: the library opens the entry, never the machine's own COM$port"
    expect_line mapped out "^  entry +\"socket://127.0.0.1:$server_port\\?read_timeout_ms=1000\" \\(line 2\\)\$"
    expect_line mapped out "^  the library +network port, raw TCP .*: server 127.0.0.1, TCP port $server_port; "
    expect_line mapped out '^  connects +answers: OpenComm32 returned network handle [0-9]+, CloseComm32 closed it$'
    expect_line mapped out "^  line settings +nothing to ask: on socket:// the line settings are the server's"
    grep -q '^settings record' mapped.out && fail "mapped: showed the machine's port"
    grep -Eq "NtCreateFile.*name=L\"\\\\\\\\\\?\\?\\\\\\\\COM$port\"" mapped.err && fail "mapped: opened the machine's COM$port"
    # Each way the entry can fail, with its own exit status.
    local entry n name wanted
    for entry in \
        "$loop|nobody|^  connects +does not answer: OpenComm32 returned -1" \
        "$WINE_CABLE_PORT|no-port|^  the library +refuses it: the entry does not parse: no ':' and port after the host$" \
        "$WINE_CABLE_FAR_PORT|empty|^  connects +not tried: OpenComm32 of COM$WINE_CABLE_FAR_PORT is refused with error 161"; do
        IFS='|' read -r n name wanted <<<"$entry"
        CHECKER="$WORK/app/portcheck.exe" run_checker 60 "$name" show "$n"
        expect_exit "$name" 1
        expect_line "$name" out "$wanted"
        grep -q '^settings record' "$name.out" && fail "$name: showed the machine's port"
    done
    expect_line empty out '^  entry +"" \(line 5\)$'
    expect_line empty out "^  the library +refuses it: the entry is empty$"
    expect_settings_kept mapped "$before"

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
check_settings() {
    mkdir -p app
    cp "$BUILD/bin/portcheck.exe" "$BUILD/bin/Sevrinport.dll" app/
    # The file the library reads is the one beside the DLL, wherever the
    # checker is asked from: beside --dll, in a folder, or by name.
    printf '[Trace]\r\nOutput=C:\\Traces\\line3.txt\r\nLimit=16M\r\n[Dialogs]\r\nShow=no\r\n[Ports]\r\nCOM3=rfc2217://10.0.0.5:4001?read_timeout_ms=500\r\nCOM4=socket://[fd00::15]:4002\r\n' >app/Sevrinport.ini
    local how
    for how in "settings" "settings --dll app/Sevrinport.dll" "settings app" "settings app/Sevrinport.ini"; do
        # shellcheck disable=SC2086
        WINEDEBUG=+loaddll run_checker 30 good $how
        expect_exit "good ($how)" 0
        grep -q 'trace:loaddll.*Sevrinport' good.err && fail "good ($how): loaded the library"
    done
    CHECKER="$WORK/app/portcheck.exe"
    run_checker 30 good settings
    expect_exit good 0
    expect_line good out '^portcheck: .*\\app\\Sevrinport.ini, read as Sevrinport.dll beside it reads it'
    expect_line good out '^  \[Trace\] Output +"C:\\Traces\\line3.txt" \(line 2\)$'
    expect_line good out '^ +the trace is appended to C:\\Traces\\line3.txt; read once'
    expect_line good out '^ +the trace file moves to its .old name past 16777216 bytes$'
    expect_line good out '^ +no dialog shows: each is written to the log instead$'
    expect_line good out '^  \[Ports\] COM3 +"rfc2217://10.0.0.5:4001\?read_timeout_ms=500" \(line 7\)$'
    expect_line good out '^ +network port, RFC 2217 .*: server 10.0.0.5, TCP port 4001; connect time-out 3000 ms \(the default\); a read ends after 500 ms$'
    expect_line good out '^ +network port, raw TCP .*: server fd00::15, TCP port 4002;.* no read_timeout_ms: a read waits'
    expect_line good out '^settings OK: every line is used as written$'

    # Every kind of line the library ignores or refuses, each by its number.
    printf '%s\r\n' 'COM9=socket://h:1' '[Dialogs]' 'Show=no ; keep them off' '[Trace]' 'Limit=17179869184G' \
        '[Ports]' 'COM15=' 'COM3=rfc2217://h:1?connect_timeout_ms=0' 'COM3=socket://h:2' 'COM0=socket://h:3' \
        'COM16=socket://h:1 ; line 2' '[Dialog]' 'Show=no' '[Ports]' 'COM17=socket://h:4' '[Trace' \
        "COM18=socket://$(printf 'h%.0s' {1..600}):1" '; a comment' '' >app/Sevrinport.ini
    run_checker 30 bad settings
    expect_exit bad 1
    expect_line bad out '^  line 1 +ignored +COM9=?: before any section$'
    expect_line bad out '^  line 3 +refused +\[Dialogs\] Show="no ; keep them off" is neither yes nor no'
    expect_line bad out '^  line 5 +refused +\[Trace\] Limit="17179869184G" is not a size from 1 byte to 1024G'
    expect_line bad out '^  line 7 +refused +\[Ports\] COM15 is empty: OpenComm32 of COM15 is refused \(error 161\)'
    expect_line bad out '^  line 8 +refused +\[Ports\] COM3 does not parse: connect_timeout_ms is not a whole number of milliseconds from 1 to 86400000'
    expect_line bad out '^  line 9 +ignored +\[Ports\] COM3: a second copy of the key; line 8 is read$'
    expect_line bad out '^  line 10 +ignored +\[Ports\] COM0: unknown key'
    expect_line bad out '^  line 11 +refused +\[Ports\] COM16 does not parse: the port is not a number'
    expect_line bad out '^  line 12 +ignored +\[Dialog\]: unknown section'
    expect_line bad out '^  line 13 +ignored +\[Dialog\] Show: under a section the library does not read$'
    expect_line bad out '^  line 14 +ignored +\[Ports\]: a second copy of the section; line 6 is read$'
    expect_line bad out '^  line 15 +refused +\[Ports\] COM17: under a second \[Ports\] section, which is ignored: OpenComm32 of COM17 is refused'
    expect_line bad out "^  line 16 +ignored +a section line without '\]'"
    expect_line bad out "^  line 17 +ignored +COM18: under the section line 16 without '\\]'\$"
    expect_line bad out '^settings NOT AS WRITTEN: 6 lines refused, 8 ignored$'
    grep -Eq '^  line (18|19) ' bad.out && fail "bad: a comment or a blank line listed"

    # A trace into a file the library keeps is refused, by name or by another
    # (a hard link): each case is the Output and what the checker says of it.
    local kept="Z:${WORK//\//\\}\\kept" entry output said
    for entry in "Sevrinport.ini|is the settings file itself (for an application started in the library's folder)" \
        "SEVRINPORT.TXT|is the log (for an application started in the library's folder)" \
        "$kept\\link.txt|is the settings file itself" \
        "$kept\\trace.txt|would replace the settings file when it rotates"; do
        output=${entry%%|*} said=${entry#*|}
        rm -rf kept && mkdir kept && cp app/Sevrinport.dll kept/
        printf '[Trace]\r\nOutput=%s\r\n' "$output" >kept/Sevrinport.ini
        ln kept/Sevrinport.ini kept/link.txt && ln kept/Sevrinport.ini kept/trace.txt.old
        run_checker 30 kept settings kept
        expect_exit "kept ($output)" 1
        grep -qxF "  line 2     refused  [Trace] Output=\"$output\" $said: the trace is off" kept.out &&
            pass "kept ($output): $said" || { fail "kept ($output): not refused as '$said'"; cat kept.out; }
    done

    # Names past ASCII, shown as the library takes them (UTF-8) whether the
    # file is UTF-8, by its bytes or its mark, or ANSI (this prefix's code
    # page is 1252, where 0xdc is the same letter).
    local saved
    for saved in 'UTF-8|\xc3\x9c|UTF-8: every byte past ASCII is valid UTF-8' \
        'UTF-8 marked|\xef\xbb\xbf|UTF-8: it begins with the UTF-8 byte order mark' \
        'ANSI|\xdc|ANSI, code page 1252: a byte past ASCII is not valid UTF-8; the names below are as the library takes them'; do
        IFS='|' read -r name bytes said <<<"$saved"
        if [ "$name" = "UTF-8 marked" ]; then
            printf "${bytes}[Trace]\r\nOutput=tr-\xc3\x9c.txt\r\n" >app/Sevrinport.ini
        else
            printf "[Trace]\r\nOutput=tr-${bytes}.txt\r\n" >app/Sevrinport.ini
        fi
        run_checker 30 names settings
        expect_exit "names ($name)" 0
        grep -qxF "  encoding         $said" names.out && pass "names ($name): $said" ||
            { fail "names ($name): not read as '$said'"; cat names.out; }
        grep -qxF "  [Trace] Output   \"tr-$(printf '\xc3\x9c').txt\" (line 2)" names.out &&
            pass "names ($name): shown as UTF-8" || { fail "names ($name): not shown as UTF-8"; cat names.out; }
    done

    # Saved with carriage returns alone: read by lines, numbered as the log numbers them.
    printf '[Dialogs]\rShow=no\r[Ports]\rCOM3=socket://h:1\r\rCOM4=\r' >app/Sevrinport.ini
    run_checker 30 cr settings
    expect_exit cr 1
    expect_line cr out '^  \[Dialogs\] Show +"no" \(line 2\)$'
    expect_line cr out '^  \[Ports\] COM3 +"socket://h:1" \(line 4\)$'
    expect_line cr out '^  line 6 +refused +\[Ports\] COM4 is empty: OpenComm32 of COM4 is refused'
    expect_line cr out '^settings NOT AS WRITTEN: 1 line refused, 0 ignored$'

    printf '[Ports]\r\nCOM18=socket://%s:1\r\n' "$(printf 'h%.0s' {1..600})" >app/Sevrinport.ini
    run_checker 30 long settings
    expect_exit long 1
    expect_line long out '^  line 2 +refused +\[Ports\] COM18 is longer than 511 characters: OpenComm32 of COM18 is refused'

    printf '\xff\xfe[\0P\0' >app/Sevrinport.ini
    run_checker 30 utf16 settings
    expect_exit utf16 1
    expect_line utf16 out 'cannot be read \(it is no text: a NUL byte or UTF-16; save it as ANSI or UTF-8\): no setting in it is used; every OpenComm32 is refused with error 161'

    rm app/Sevrinport.ini
    run_checker 30 none settings
    expect_exit none 0
    expect_line none out '^portcheck: there is no .*Sevrinport.ini: the library runs as without one'
}

check_network() {
    network_env_up || exit 1
    mkdir -p app
    cp "$BUILD/bin/portcheck.exe" "$BUILD/bin/Sevrinport.dll" app/
    local url echo_url far=$WINE_NETWORK_FAR_PORT sock=$WINE_UNMAPPED_PORT
    # pySerial's server takes the next client only once it has seen the last go.
    url="rfc2217://127.0.0.1:$(cat "$WINE_PORTS/rfc2217.port")?connect_timeout_ms=8000&read_timeout_ms=1000"
    echo_url="socket://127.0.0.1:$(cat "$WINE_PORTS/echo.port")?read_timeout_ms=1000"
    # And a socket:// port without read_timeout_ms, on which nothing ends a read.
    local endless=$WINE_REFUSED_PORT endless_url="socket://127.0.0.1:$(cat "$WINE_PORTS/echo.port")"
    # And the echo given an rfc2217:// URL: a raw port where a server was meant.
    local raw=$WINE_CABLE_PORT raw_url="rfc2217://127.0.0.1:$(cat "$WINE_PORTS/echo.port")?connect_timeout_ms=3000"
    printf '[Ports]\r\nCOM%s=%s\r\nCOM%s=%s\r\nCOM%s=%s\r\nCOM%s=%s\r\n' "$loop" "$url" "$sock" "$echo_url" \
        "$endless" "$endless_url" "$raw" "$raw_url" >app/Sevrinport.ini
    CHECKER="$WORK/app/portcheck.exe"

    run_checker 60 net-list list --open
    expect_exit net-list 0
    expect_line net-list out "^  COM$loop +rfc2217://127\\.0\\.0\\.1:[0-9]+\\?connect_timeout_ms=8000&read_timeout_ms=1000 +answers: OpenComm32 returned network handle [0-9]+, CloseComm32 closed it$"
    expect_line net-list out "^  COM$sock +socket://127\\.0\\.0\\.1:[0-9]+\\?read_timeout_ms=1000 +answers: OpenComm32 returned network handle "
    expect_line net-list out "^  COM$raw +rfc2217://127\\.0\\.0\\.1:[0-9]+\\?connect_timeout_ms=3000 +refused: a raw TCP port, no RFC 2217 server: it sends back what it is sent \\(OpenComm32 returned -1, error 58 "

    # show asks the server what its line holds, and sets nothing.
    run_checker 60 net-show show "$loop"
    expect_exit net-show 0
    expect_line net-show out '^  line settings +9600 8N1, as the server reports them now \(asked with RFC 2217.s query, which changes nothing\)$'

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
    expect_line net-loop out '^portcheck: loopback on COM[0-9]+ = rfc2217://.* at 19200 8N1, sent to the server, 1024 bytes per exchange, 3 exchanges, reads end after the map.s read_timeout_ms=1000$'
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

    # On socket:// nothing sets the line: neither the plan nor the verdict
    # says it was at one.
    run_checker 60 net-socket loopback "$sock"
    expect_exit net-socket 0
    expect_line net-socket out "^portcheck: loopback on COM$sock = socket://127\\.0\\.0\\.1:[0-9]+\\?read_timeout_ms=1000, 64 bytes per exchange, 1 exchange, reads end after the map's read_timeout_ms=1000; on socket:// the line settings are the server's; 9600 8N1 is not set\$"
    expect_line net-socket out "^loopback OK: 64 of 64 bytes echoed; on socket:// the line settings are the server's; 9600 8N1 was not set\$"
    expect_line net-socket out '^  checker: socket:// keeps the line settings on the server: SetCommState32 sent nothing'
    grep -q 'reads wait 1000 ms beyond the line time' net-socket.out && fail "net-socket: the plan speaks of a line time"

    # Without read_timeout_ms, neither check starts: it names what to add.
    local mode
    for mode in "loopback $endless" "pair $endless $far"; do
        # shellcheck disable=SC2086
        run_checker 30 net-endless $mode
        expect_exit "net-endless ($mode)" 1
        expect_line net-endless out "^${mode%% *} FAILED before OpenComm32: COM$endless = $endless_url sets no read_timeout_ms, so a read that meets silence would wait for ever: add \\?read_timeout_ms=1000 to the entry in .*\\\\app\\\\Sevrinport.ini\$"
        grep -Eq '^  OpenComm32 ' net-endless.out && fail "net-endless ($mode): opened the port"
    done
}

# The library-call rows of a run, with the handle the open gave written H
# and the columns' padding squeezed: what a replay must give again.
call_rows() { # NAME
    local handle
    handle=$(sed -n 's/^  OpenComm32 .* is open, handle \(-\?[0-9]*\)$/\1/p' "$1.out" | head -n1)
    grep -E '^  (OpenComm32|SetCommState32|WriteBuff32|WriteComm32|ReadComm32|ReadBuff32|GetCommError32|CloseComm32|\.\.\.) ' "$1.out" |
        sed -E "s/(^|[^0-9])${handle:-none}([^0-9]|\$)/\1H\2/g; s/(^|[^0-9])${handle:-none}([^0-9]|\$)/\1H\2/g; s/ +/ /g"
}

# expect_show_without_server NAME N WORD WHAT LINE: show N on an entry of a
# kind with no server says WHAT the entry is, opens it through the library
# for a handle of WORD's kind, tells LINE of its line settings, and never
# speaks of a server.
expect_show_without_server() {
    local name=$1
    run_checker 30 "$name" show "$2"
    expect_exit "$name" 0
    expect_line "$name" out "^  the library +$4"
    expect_line "$name" out "^  connects +answers: OpenComm32 returned $3 handle [0-9]+, CloseComm32 closed it$"
    expect_line "$name" out "^  line settings +$5"
    grep -q 'RFC 2217\|server' "$name.out" && { fail "$name: spoke of a server"; cat "$name.out"; }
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
    expect_line loop-list out "^  COM$n +loop:// +loopback plug inside the library: every byte written comes back, 4096 bytes queued at most; no read_timeout_ms"
    # The settings check knows the entry, and one it would refuse.
    run_checker 30 loop-settings settings
    expect_exit loop-settings 0
    expect_line loop-settings out "^ +loopback plug inside the library: every byte written comes back"
    printf '[Ports]\r\nCOM%s=loop://host\r\n' "$n" >app/bad.ini
    run_checker 30 loop-bad settings app/bad.ini
    expect_line loop-bad out "^  line 2 +refused  \[Ports\] COM$n does not parse: loop:// takes no host and only \?read_timeout_ms=N"
    run_checker 30 loop-open list --open
    expect_line loop-open out "^  COM$n +loop:// +answers: OpenComm32 returned loopback handle [0-9]+, CloseComm32 closed it$"
    expect_show_without_server loop-show "$n" loopback "loopback plug inside the library: every byte written comes back" \
        "nothing to ask: loop:// is a plug inside the library, which takes every setting$"
    # Options by the one rule: any case taken, a repeat and a misspelt
    # scheme refused for what they are.
    printf '[Ports]\r\nCOM3=loop://?READ_TIMEOUT_MS=5\r\nCOM4=loop://?read_timeout_ms=5&read_timeout_ms=6\r\nCOM5=lop://\r\n' >app/kinds.ini
    run_checker 30 loop-rule settings app/kinds.ini
    expect_line loop-rule out '^  \[Ports\] COM3 +"loop://\?READ_TIMEOUT_MS=5" \(line 2\)$'
    expect_line loop-rule out '^ +loopback plug inside the library: .*; a read ends after 5 ms$'
    expect_line loop-rule out "^  line 3 +refused  \[Ports\] COM4 does not parse: the option read_timeout_ms given twice"
    expect_line loop-rule out "^  line 4 +refused  \[Ports\] COM5 does not parse: an unknown scheme \(rfc2217://, socket://, loop://, replay:// and usb:// are known\)"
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
    run_checker 30 replay-list list
    expect_line replay-list out "^  COM$loop +replay://line-trace.txt +replay of the recording \"line-trace.txt\" \(relative to the DLL's folder unless whole\); as fast as the order allows; silent on a divergence; the first process, session 1 of the number opened; no read_timeout_ms"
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
    expect_show_without_server replay-show "$loop" replay "replay of the recording \"line-trace.txt\"" \
        "nothing to ask: replay:// answers as the recorded device did"
    # Options by the one rule: names and words in any case.
    printf '[Ports]\r\nCOM3=replay://line-trace.txt?TIMING=Recorded\r\nCOM4=replay://line-trace.txt?timing=fast&timing=fast\r\n' >app/kinds.ini
    run_checker 30 replay-rule settings app/kinds.ini
    expect_line replay-rule out '^ +replay of the recording "line-trace.txt" .*; recorded timing; '
    expect_line replay-rule out "^  line 3 +refused  \[Ports\] COM4 does not parse: the option timing given twice"
}

# expect_refused NAME LINE WHY: the summary of NAME refused the file at
# LINE (none for the file as a whole) for WHY, and named nothing in it.
expect_refused() {
    local at=" at line $2"
    [ -n "$2" ] || at=""
    expect_exit "$1" 1
    expect_line "$1" out "^replay REFUSED$at: $3"
    grep -Eq '^(process|  COM)' "$1.out" && fail "$1: summarised a refused file"
}

check_recording() {
    # A recording made here: the loopback exchange with the trace on.
    SEVRINPORT_TRACE=recorded.txt run_checker 60 record loopback "$loop"
    expect_exit record 0
    local pid
    pid=$(sed -n '1s/^[0-9.]* pid \([0-9]*\) .*/\1/p' recorded.txt)
    WINEDEBUG=+file,+loaddll run_checker 30 summary replay recorded.txt
    expect_exit summary 0
    grep -q 'trace:loaddll.*Sevrinport' summary.err && fail "summary: loaded the library"
    grep -Eq 'NtCreateFile.*name=L"\\\\\?\?\\\\COM[0-9]' summary.err && fail "summary: opened a port"
    expect_line summary out "^process $pid \\(line 1\\): program \".*portcheck.exe\", library [0-9.]+ (32|64)-bit \".*Sevrinport.dll\", loaded [0-9-]+ [0-9:.]+ local time\$"
    expect_line summary out "^  COM$loop session 1, lines [0-9]+ to [0-9]+, ended at line [0-9]+: \\?process=$pid&session=1&port=$loop \\(the default for COM$loop\\)\$"
    # 64 bytes read back 3 at a time: 21 full reads and one of 1.
    expect_line summary out '^    calls       1 SetCommState32, 1 WriteComm32, 22 ReadComm32, 1 GetCommError32$'
    expect_line summary out '^    bytes       64 sent in 1 write, 64 received in 22 reads \(0 short or empty\)$'
    expect_line summary out '^    failures    none$'
    expect_line summary out '^    silences    [0-9.]+ (ms|s) before the ReadComm32 at line [0-9]+, after line [0-9]+$'
    expect_line summary out '^replay OK: [0-9]+ lines read whole; 1 process, 1 session to replay$'

    # A second process in the file, its first open failed, and a second
    # session: each picked by its own options, and only the first process's
    # first session by default.
    local open_line
    open_line=$(grep -m1 ' OpenComm32 {' recorded.txt)
    {
        cat recorded.txt
        sed -n '1p' recorded.txt | sed "s/ pid $pid / pid 99999 /"
        sed "s/ pid $pid / pid 99999 /; s/handle=[0-9]*} = [0-9]* /handle=0} = -1 failed: 0x5:5 /" <<<"$open_line"
        sed -n '2,$p' recorded.txt | sed "s/ pid $pid / pid 99999 /"
        sed -n '2,$p' recorded.txt | grep -v -e 'Sevrinport unloaded' -e ' CloseComm32 ' | sed "s/ pid $pid / pid 99999 /"
    } >two.txt
    run_checker 30 two replay two.txt
    expect_exit two 0
    expect_line two out '^process 99999 \(line [0-9]+\): program '
    expect_line two out '^  calls       [0-9]+, 1 failed, the first OpenComm32 at line [0-9]+: error 5 \(0x5\)'
    expect_line two out "^  COM$loop session 1, .*: \\?process=99999&session=1&port=$loop\$"
    expect_line two out "^  COM$loop session 2, .*, the end of the file: \\?process=99999&session=2&port=$loop\$"
    expect_line two out '^replay OK: [0-9]+ lines read whole; 2 processes, 3 sessions to replay$'
    [ "$(grep -c 'the default for' two.out)" = 1 ] || fail "two: not one default session"

    # A device written by hand, checked before anyone maps it.
    printf '%s\r\n' 'Sevrinport trace format 2, hand-written: a scale on COM7' \
        '    note       asked for its weight, it answers with one line' \
        '    sent       "W\r"' '    received   "ST,GS,  12.5 kg\r\n"' '    sent       57 0d' \
        '    received   "ST,GS,"' '    received   20 20 31 32 2e 37 20 6b 67 0d 0a' '    received   ""' >scale.txt
    run_checker 30 scale replay scale.txt
    expect_exit scale 0
    expect_line scale out '^a hand-written device, lines 2 to 8, the end of the file: every port, process and session option opens it$'
    expect_line scale out '^  calls       2 WriteComm32, 4 ReadComm32$'
    expect_line scale out '^  bytes       4 sent in 2 writes, 34 received in 4 reads \(1 short or empty\)$'
    expect_line scale out '^replay OK: 8 lines read whole; a hand-written device to map on any port$'

    # Files the reader refuses: each by its line and why, none summarised.
    local write_line
    write_line=$(grep -n -m1 ' WriteComm32 {' recorded.txt | cut -d: -f1)
    sed "$((write_line + 4))d" recorded.txt >short-dump.txt
    run_checker 30 short-dump replay short-dump.txt
    expect_refused short-dump "$write_line" 'WriteComm32 moved 64 bytes, and the dump under it holds 48$'
    head -c -1 recorded.txt >cut.txt
    run_checker 30 cut replay cut.txt
    expect_refused cut "$(wc -l <recorded.txt)" 'the line is cut: the file ends before its CR LF$'
    printf 'Sevrinport trace format 3, hand-written\r\n' >format3.txt
    run_checker 30 format3 replay format3.txt
    expect_refused format3 1 'trace format 3: this library replays trace format 2$'
    printf 'Sevrinport trace format 2, hand-written\r\n    sent       \001\002\r\n' >binary.txt
    run_checker 30 binary replay binary.txt
    expect_refused binary 2 'the line holds a control byte \(binary data\?\) at column 16$'
    run_checker 30 missing replay no-such-file.txt
    expect_refused missing "" 'the file cannot be opened: error 2 '
    # A port whose far end is silent and a FIFO a writer holds: refused at
    # once as no file, where a read would wait for ever.
    run_checker 30 port replay "COM$WINE_CABLE_PORT"
    expect_refused port "" 'it is no file but a port, a pipe or another device: only a file is replayed: error 222 '
    mkfifo held.fifo
    (exec 3<>held.fifo && sleep 60) &
    local writer=$!
    run_checker 30 fifo replay held.fifo
    kill "$writer"
    expect_refused fifo "" 'it is no file but a port, a pipe or another device: only a file is replayed: error 222 '
    run_checker 30 no-file replay
    expect_exit no-file 2
    expect_line no-file err '^portcheck: replay takes one file, the recording$'
}

check_summary() {
    # The summaries of the committed recordings, as the checker printed them
    # when it walked the file once per session.
    local expected="$HERE/summaries" name
    cp "$HERE/../../../tests/samples/trace-format-2.txt" "$expected/sessions-of-several-processes.txt" .
    # A fuzzer seed is a mode byte, then the recording.
    for name in exchange failures hand-written overlap-and-processes; do
        tail -c +2 "$HERE/../../../fuzz/recording-corpus/$name" >"$name.txt"
    done
    for name in trace-format-2 sessions-of-several-processes exchange failures hand-written overlap-and-processes; do
        run_checker 30 "$name" replay "$name.txt"
        if diff "$expected/$name.summary" "$name.out" >"$name.diff"; then
            pass "$name: the summary as before"
        else
            fail "$name: the summary changed:"; cat "$name.diff"
        fi
    done

    # Thousands of short sessions: one pass, not one per session.
    timeout 60 "$WINE_ENV_WINE" "$BUILD/bin/make_recording.exe" short many.txt 4 >made.out 2>&1 ||
        { fail "many: the recording was not made"; cat made.out; return; }
    local start end
    start=$(date +%s.%N)
    run_checker 60 many replay many.txt
    end=$(date +%s.%N)
    expect_exit many 0
    expect_line many out '^replay OK: [0-9]+ lines read whole; 1 process, 6000 sessions to replay$'
    awk -v s="$start" -v e="$end" 'BEGIN { exit !(e - s < 10) }' &&
        pass "many: $(tr -d '\r\n' <made.out) summarised in $(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }') s" ||
        fail "many: summarised in $(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.1f", e - s }') s, over 10 s"
}

check_view() {
    # A refused file: the same line and reason as the summary's, and no
    # page, not even half of one; an older page is left as it was.
    local fixture="$HERE/summaries/sessions-of-several-processes.txt" name
    sed '7d' "$fixture" >short-dump.txt
    head -c -1 "$fixture" >cut.txt
    printf 'Sevrinport trace format 3, hand-written\r\n' >format3.txt
    printf 'Sevrinport trace format 2, hand-written\r\n    sent       \001\002\r\n' >binary.txt
    printf 'an older page\n' >cut.html
    for name in short-dump cut format3 binary no-such-file; do
        run_checker 30 "$name-replay" replay "$name.txt"
        run_checker 30 "$name" view "$name.txt"
        expect_exit "$name" 1
        local replayed viewed
        replayed=$(sed -n 's/^replay REFUSED//p' "$name-replay.out")
        viewed=$(sed -n 's/^view REFUSED//p' "$name.out")
        [ -n "$viewed" ] && [ "$viewed" = "$replayed" ] && pass "$name: refused as the replay refuses it:$viewed" ||
            fail "$name: view refused '$viewed', replay '$replayed'"
    done
    # A port whose far end is silent: no file, refused before a byte is read.
    run_checker 30 port-replay replay "COM$WINE_CABLE_PORT"
    run_checker 30 port view "COM$WINE_CABLE_PORT"
    expect_exit port 1
    [ "$(sed -n 's/^view REFUSED//p' port.out)" = "$(sed -n 's/^replay REFUSED//p' port-replay.out)" ] &&
        expect_line port out '^view REFUSED: it is no file but a port, a pipe or another device: only a file is replayed' ||
        fail "port: view refused otherwise than replay"
    [ "$(cat cut.html)" = "an older page" ] && pass "cut: the older page is left" || fail "cut: the older page changed"
    ls -- *.html 2>/dev/null | grep -vx cut.html && fail "a refused recording left a page"
    ls -- *.tmp 2>/dev/null && fail "a temporary page was left"

    # Where the page goes, and an existing page replaced whole.
    cp "$fixture" plant.TXT
    cp "$fixture" no-suffix
    printf 'an older page\n' >plant.html
    local cases=("plant.TXT|plant.html" "no-suffix|no-suffix.html" "plant.TXT --output elsewhere.htm|elsewhere.htm")
    local entry args page n=0
    for entry in "${cases[@]}"; do
        args=${entry%%|*}
        page=${entry#*|}
        n=$((n + 1))
        # shellcheck disable=SC2086
        run_checker 30 "page$n" view $args
        expect_exit "page$n" 0
        expect_line "page$n" out "^view OK: 41 lines read whole, [0-9]+ entries drawn; $page "
        head -c 15 "$page" | grep -q '^<!DOCTYPE html>' && pass "page$n: $page is the page" || fail "page$n: $page is not the page"
    done
    ls -- *.tmp 2>/dev/null && fail "a temporary page was left"
    run_checker 30 unwritable view plant.TXT --output no-such-folder/page.html
    expect_exit unwritable 1
    expect_line unwritable out '^view FAILED: the page no-such-folder/page.html cannot be written: error 3 '
    run_checker 30 output-alone replay plant.TXT --output x.html
    expect_exit output-alone 2
    expect_line output-alone err '^portcheck: --output goes with view only$'
    run_checker 30 no-recording view
    expect_exit no-recording 2
    expect_line no-recording err '^portcheck: view takes one file, the recording$'
}

# USB adapters the registry alone holds: the entry each is given, and what
# tells two of one model apart.
check_usb() {
    PORTS_CLASS_DEVICES=(
        "USB\VID_1A86&PID_7523\5&2C3E1A9&0&2|COM$WINE_ADAPTER_PORT|USB-SERIAL CH340 (COM$WINE_ADAPTER_PORT)|USB\VID_1A86&PID_7523&REV_0254|Port_#0002.Hub_#0001"
        "USB\VID_1A86&PID_7523\5&2C3E1A9&0&3|COM$WINE_ADAPTER_REPLUG_PORT|USB-SERIAL CH340 (COM$WINE_ADAPTER_REPLUG_PORT)|USB\VID_1A86&PID_7523&REV_0254|Port_#0003.Hub_#0001"
        "USB\VID_067B&PID_2303\5&1B7C3D2&0&1|COM$WINE_ADAPTER_FAR_PORT|Prolific USB-to-Serial (COM$WINE_ADAPTER_FAR_PORT)|USB\VID_067B&PID_2303&REV_0300"
        "USB\VID_067B&PID_2303\5&1B7C3D2&0&4|COM$WINE_UNMAPPED_PORT|Prolific USB-to-Serial (COM$WINE_UNMAPPED_PORT)|USB\VID_067B&PID_2303&REV_0300"
    )
    ports_class_registry add
    run_checker 60 list list
    expect_exit list 0
    expect_line list out "^ +entry to paste: COM1=usb://1A86:7523\?location=Port_#0002.Hub_#0001 \(COM1: .*\); told apart from COM$WINE_ADAPTER_REPLUG_PORT only by the socket it is in"
    expect_line list out "^ +entry to paste: COM1=usb://1A86:7523\?location=Port_#0003.Hub_#0001 \(COM1: .*\); told apart from COM$WINE_ADAPTER_PORT only by the socket it is in"
    # Two without a serial number or a location: no entry picks either.
    expect_line list out "^ +entry to paste: COM1=usb://067B:2303 \(COM1: .*\); alike in all an entry can say with COM$WINE_UNMAPPED_PORT: no entry picks it$"

    # What each entry resolves to now, or why to nothing or several.
    mkdir -p app
    cp "$BUILD/bin/portcheck.exe" "$BUILD/bin/Sevrinport.dll" app/
    printf '[Ports]\r\nCOM1=usb://1a86:7523?location=Port_%%230002.Hub_%%230001\r\nCOM2=usb://1A86:7523\r\nCOM3=usb://0403:6001?serial=NONE\r\nCOM6=COM%s\r\n' \
        "$WINE_ADAPTER_PORT" >app/Sevrinport.ini
    CHECKER="$WORK/app/portcheck.exe" run_checker 30 settings settings
    expect_exit settings 0
    expect_line settings out "^ +the one present USB serial adapter that is usb://1A86:7523\?location=Port_#0002.Hub_#0001, looked for at each open; now it is COM$WINE_ADAPTER_PORT;"
    expect_line settings out "^ +the one present USB serial adapter that is usb://1A86:7523, looked for at each open; now it is 2 serial ports present, never a guess: COM$WINE_ADAPTER_PORT usb://1A86:7523\?location=Port_#0002.Hub_#0001, COM$WINE_ADAPTER_REPLUG_PORT usb://1A86:7523\?location=Port_#0003.Hub_#0001;"
    expect_line settings out "^ +the one present USB serial adapter that is usb://0403:6001\?serial=NONE, looked for at each open; now it is no serial port present \(present: .*COM$WINE_ADAPTER_PORT usb://1A86:7523\?location=Port_#0002.Hub_#0001"
    expect_line settings out "^ +the machine's own COM$WINE_ADAPTER_PORT, by another number;"
    # show opens it through the library: the adapter's own port.
    CHECKER="$WORK/app/portcheck.exe" run_checker 30 show show 1
    expect_line show out "^  the library +the one present USB serial adapter that is usb://1A86:7523\?location=Port_#0002.Hub_#0001, looked for at each open; now it is COM$WINE_ADAPTER_PORT;"
    expect_line show out "^  connects +answers: OpenComm32 returned the machine's own handle [0-9]+, CloseComm32 closed it$"
    CHECKER="$WORK/app/portcheck.exe" run_checker 30 show-several show 2
    expect_line show-several out "^  connects +.*OpenComm32 returned -1.*161"
    ports_class_registry remove
}

case "$check" in
    arguments | loopback | pair | open_fails | far_end_gone | not_taken | list | show | network | settings | loop | replay | recording | summary | view | usb) "check_$check" ;;
    *) echo "unknown check: $check"; exit 2 ;;
esac
[ "$failures" = 0 ] || { echo "$failures failed"; exit 1; }
echo "all passed"
