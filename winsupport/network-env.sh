# Network ports for the Wine tests, beside the serial ones of wine-env.sh
# (source both, then call network_env_up after wine_env_up):
#   - a pseudo-terminal pair "netpty": pySerial's RFC 2217 server example
#     serves one end ($WINE_PORTS/netpty.server), the other end is COM12
#     (kNetworkFarPort in wine_ports.h, which wine-env.sh maps),
#     the far side a test opens as a local port;
#   - a plain TCP echo (socat), for socket:// ports;
#   - a raw TCP relay to a second pseudo-terminal pair "netsock" (socat),
#     whose far end is COM13 (kSocketFarPort): what a socket:// port sends
#     arrives there, as COM12 is for the RFC 2217 server;
#   - the misbehaving servers of hostile_servers.py, one port each;
#   - Debian's ser2net, an RFC 2217 accepter and a raw one, each serving a
#     pseudo-terminal of its own whose far end echoes every byte (one
#     device per accepter: ser2net drops a client of a second accepter on
#     a device that another accepter's client holds or has just left).
# All listen on 127.0.0.1 ports picked free at start-up, written to
# $WINE_PORTS/rfc2217.port, echo.port, socket-relay.port,
# hostile-NAME.port, ser2net-rfc2217.port and ser2net-raw.port.
#
# Control, so that a test can take a server away mid-stream: a line
# "stop SERIAL", "start SERIAL" or "stty SERIAL" (pySerial's server),
# "stop-ser2net SERIAL" or "start-ser2net SERIAL" (ser2net, both accepters:
# stop kills it, as a crash would) into the FIFO $WINE_PORTS/network-control;
# the answer "SERIAL ok" (or "SERIAL failed") comes in network-control.done,
# and for stty what `stty -a -F` says of the served end in
# network-control.stty before it.

NETWORK_ENV_SERVER=

network_env_log() { printf 'network-env: %s\n' "$*" >&2; }

network_env_free_port() {
    /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

network_env_wait_listening() {
    local port=$1 i
    for i in $(seq 1 100); do
        /usr/bin/python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.2).close()' \
            "$port" 2>/dev/null && return 0
        sleep 0.05
    done
    network_env_log "nothing listens on 127.0.0.1:$port"
    return 1
}

network_env_start_rfc2217() {
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    /usr/bin/python3 "$here/rfc2217_pty_server.py" "$WINE_PORTS/netpty.server" "$(cat "$WINE_PORTS/rfc2217.port")" \
        </dev/null >>"$WINE_PORTS/rfc2217-server.log" 2>&1 &
    NETWORK_ENV_SERVER=$!
    echo "$NETWORK_ENV_SERVER" >"$WINE_PORTS/rfc2217.pid"
    network_env_wait_listening "$(cat "$WINE_PORTS/rfc2217.port")"
}

network_env_stop_rfc2217() {
    local pid
    pid=$(cat "$WINE_PORTS/rfc2217.pid" 2>/dev/null || true)
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$WINE_PORTS/rfc2217.pid"
}

# The far end of each pty echoes; chardelay (ser2net's default) is kept, as
# a site keeps it, and tcp(nodelay) is given, as a site should. The server
# itself is started by the control loop, which can kill and restart it.
network_env_ser2net_lines() {
    local kind yaml="$WINE_PORTS/ser2net.yaml"
    : >"$yaml"
    for kind in rfc2217 raw; do
        rm -f "$WINE_PORTS/ser2net-$kind.dev"
        socat "pty,raw,echo=0,link=$WINE_PORTS/ser2net-$kind.dev" exec:cat </dev/null >/dev/null 2>&1 &
        WINE_ENV_PIDS+=($!)
        wine_env_wait_links "$WINE_PORTS/ser2net-$kind.dev" || return 1
        network_env_free_port >"$WINE_PORTS/ser2net-$kind.port"
        local accepter="tcp(nodelay),127.0.0.1,$(cat "$WINE_PORTS/ser2net-$kind.port")"
        [ "$kind" = raw ] || accepter="telnet(rfc2217),$accepter"
        printf 'connection: &%s\n  accepter: %s\n  connector: serialdev,%s,9600n81,local\n' \
            "$kind" "$accepter" "$WINE_PORTS/ser2net-$kind.dev" >>"$yaml"
    done
}

network_env_start_ser2net() {
    ser2net -n -d -u -c "$WINE_PORTS/ser2net.yaml" </dev/null >>"$WINE_PORTS/ser2net.log" 2>&1 3<&- &
    echo $! >"$WINE_PORTS/ser2net.pid"
    network_env_wait_listening "$(cat "$WINE_PORTS/ser2net-rfc2217.port")" &&
        network_env_wait_listening "$(cat "$WINE_PORTS/ser2net-raw.port")"
}

network_env_stop_ser2net() {
    local pid
    pid=$(cat "$WINE_PORTS/ser2net.pid" 2>/dev/null || true)
    [ -n "$pid" ] || return 0
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    rm -f "$WINE_PORTS/ser2net.pid"
}

# Started unless its process is still there.
network_env_running() { [ -f "$WINE_PORTS/$1.pid" ] && kill -0 "$(cat "$WINE_PORTS/$1.pid")" 2>/dev/null; }

network_env_control_serve() {
    local fifo="$WINE_PORTS/network-control" verb serial result
    trap 'network_env_stop_rfc2217; network_env_stop_ser2net; exit 0' TERM INT
    exec 3<>"$fifo"
    while read -r verb serial <&3; do
        result=failed
        case "$verb" in
            stop) network_env_stop_rfc2217 && result=ok ;;
            start)
                if network_env_running rfc2217; then
                    result=ok
                else
                    network_env_start_rfc2217 && result=ok
                fi
                ;;
            stop-ser2net) network_env_stop_ser2net && result=ok ;;
            start-ser2net)
                if network_env_running ser2net; then
                    result=ok
                else
                    network_env_start_ser2net && result=ok
                fi
                ;;
            stty) stty -a -F "$WINE_PORTS/netpty.server" >"$WINE_PORTS/network-control.stty" 2>&1 && result=ok ;;
        esac
        printf '%s %s\n' "$serial" "$result" >"$WINE_PORTS/network-control.done.tmp"
        mv -f "$WINE_PORTS/network-control.done.tmp" "$WINE_PORTS/network-control.done"
    done
}

# network_env_request VERB SERIAL: asks the control loop, as a test does,
# and waits up to ten seconds for its answer.
network_env_request() {
    local i
    printf '%s %s\n' "$1" "$2" >"$WINE_PORTS/network-control"
    for i in $(seq 1 200); do
        grep -qx "$2 ok" "$WINE_PORTS/network-control.done" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

network_env_up() {
    rm -f "$WINE_PORTS/netpty.server" "$WINE_PORTS/netpty.far" "$WINE_PORTS/network-control"* "$WINE_PORTS/rfc2217.pid" \
        "$WINE_PORTS/netsock.server" "$WINE_PORTS/netsock.far" "$WINE_PORTS"/hostile* "$WINE_PORTS"/ser2net*
    socat "pty,raw,echo=0,link=$WINE_PORTS/netpty.server" "pty,raw,echo=0,link=$WINE_PORTS/netpty.far" \
        </dev/null >/dev/null 2>&1 &
    WINE_ENV_PIDS+=($!)
    wine_env_wait_links "$WINE_PORTS/netpty.server" "$WINE_PORTS/netpty.far" || return 1

    network_env_free_port >"$WINE_PORTS/echo.port"
    socat "tcp-listen:$(cat "$WINE_PORTS/echo.port"),bind=127.0.0.1,reuseaddr,fork" pipe \
        </dev/null >/dev/null 2>&1 &
    WINE_ENV_PIDS+=($!)
    network_env_wait_listening "$(cat "$WINE_PORTS/echo.port")" || return 1

    socat "pty,raw,echo=0,link=$WINE_PORTS/netsock.server" "pty,raw,echo=0,link=$WINE_PORTS/netsock.far" \
        </dev/null >/dev/null 2>&1 &
    WINE_ENV_PIDS+=($!)
    wine_env_wait_links "$WINE_PORTS/netsock.server" "$WINE_PORTS/netsock.far" || return 1
    network_env_free_port >"$WINE_PORTS/socket-relay.port"
    socat "tcp-listen:$(cat "$WINE_PORTS/socket-relay.port"),bind=127.0.0.1,reuseaddr,fork" \
        "file:$WINE_PORTS/netsock.server,raw,echo=0" </dev/null >/dev/null 2>&1 &
    WINE_ENV_PIDS+=($!)
    network_env_wait_listening "$(cat "$WINE_PORTS/socket-relay.port")" || return 1

    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
    /usr/bin/python3 "$here/hostile_servers.py" "$WINE_PORTS" </dev/null >>"$WINE_PORTS/hostile-servers.log" 2>&1 &
    WINE_ENV_PIDS+=($!)

    local ser2net=false
    if command -v ser2net >/dev/null 2>&1; then
        network_env_ser2net_lines || return 1
        ser2net=true
    else
        network_env_log "ser2net is not installed (./dev deps installs it); its tests will fail"
    fi

    network_env_free_port >"$WINE_PORTS/rfc2217.port"
    mkfifo "$WINE_PORTS/network-control"
    # The control loop starts and owns the servers, so it can stop and
    # restart them; it stops them when it is ended itself.
    network_env_control_serve </dev/null >/dev/null 2>&1 &
    WINE_ENV_PIDS+=($!)
    if ! network_env_request start up-1; then
        network_env_log "pySerial's RFC 2217 server did not start; see $WINE_PORTS/rfc2217-server.log"
        return 1
    fi
    if $ser2net && ! network_env_request start-ser2net up-2; then
        network_env_log "ser2net did not start; see $WINE_PORTS/ser2net.log"
        return 1
    fi
    local i
    for i in $(seq 1 100); do
        [ -e "$WINE_PORTS/hostile.ready" ] && return 0
        sleep 0.05
    done
    network_env_log "the misbehaving servers did not start; see $WINE_PORTS/hostile-servers.log"
    return 1
}
