# The one Wine environment of the demo, the Wine tests, the port checker's
# tests and the benchmark: a Wine prefix kept in the build tree, one Wine
# server, one display, and COM ports mapped to pseudo-terminals made by
# socat. Source it, then call wine_env_up BUILD_DIR once; wine_env_down
# takes it all down again.
#
# The prefix has the architecture of the build's programs: win32 for the
# 32-bit build, win64 (run by the 64-bit loader) for the 64-bit one. CMake
# writes it into BUILD_DIR/wine-arch; WINE_ENV_ARCH overrides it.
#
# Port layout, read from wine_ports.h beside this script (the programs
# take the same numbers from it) into WINE_LOOPBACK_PORT and the like:
#   COM1              loopback plug: what is written comes back
#   COM2  <-> COM3    null-modem cable "a"
#   COM10 <-> COM11   null-modem cable "b" (two-digit port numbers)
#   COM5              a path that exists but is no device: the open is refused
#   COM12             far end of the pty that pySerial's RFC 2217 server
#                     serves (network-env.sh)
#   COM13             far end of the pty that a raw TCP relay serves
#                     (network-env.sh)
#   COM14, COM15 <-> COM16  the "adapter" cable: both numbers lead to its
#                     near end, a USB adapter before and after a re-plug
#   every other number up to 16: a path that does not exist
# Every number 1..16 is mapped, so Wine gives the machine's own /dev/ttyS*
# devices numbers above 16, which nothing here opens. Far ends can also be
# reached as files: "$WINE_PORTS/cable-a.2" and so on.
#
# Wine 8 note: a number mapped to a path that does not exist still opens
# (a handle whose reads and writes fail), so tests that need an open to
# fail use the refused port.
#
# Windows are left unmanaged (X11 Driver "Managed"="N"): with no window
# manager on Xvfb, Wine waits two seconds for each managed window, every
# message box included, to be withdrawn. The Wine server is started here
# with its output in "$WINE_PORTS/wineserver.log", so that no program
# starts one that prints its shutdown chatter into the program's output.

WINE_ENV_BUILD=${WINE_ENV_BUILD:-}
WINE_PORTS=
WINE_ENV_PIDS=()
WINE_ENV_WINE=${WINE_ENV_WINE:-wine}
WINE_ENV_PREFIX_ARCH=

wine_env_log() { printf 'wine-env: %s\n' "$*" >&2; }

# wine_env_select_arch: sets WINE_ENV_PREFIX_ARCH and the loader
# WINE_ENV_WINE, exported so that a shell started from this one runs
# programs the same way. Debian's "wine" runs the 32-bit loader whenever it
# is installed; a 64-bit prefix is made and run by the 64-bit loader, named
# here directly rather than left to the 32-bit one to hand over.
wine_env_select_arch() {
    local arch=${WINE_ENV_ARCH:-}
    if [ -z "$arch" ]; then
        arch=win32
        if [ -r "$WINE_ENV_BUILD/wine-arch" ]; then read -r arch <"$WINE_ENV_BUILD/wine-arch"; fi
    fi
    case "$arch" in
        win32) WINE_ENV_WINE=wine ;;
        win64)
            if command -v wine64 >/dev/null 2>&1; then
                WINE_ENV_WINE=wine64
            elif [ -x /usr/lib/wine/wine64 ]; then
                WINE_ENV_WINE=/usr/lib/wine/wine64
            else
                wine_env_log "64-bit Wine is not installed (Debian: apt-get install wine64)"
                return 1
            fi
            ;;
        *)
            wine_env_log "unknown Wine architecture '$arch'"
            return 1
            ;;
    esac
    WINE_ENV_PREFIX_ARCH=$arch
    export WINE_ENV_WINE
}

WINE_ENV_HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# wine_env_port NAME: the number wine_ports.h gives the constant NAME.
wine_env_port() {
    local n
    n=$(sed -n "s/^const int $1 = \([0-9][0-9]*\);.*/\1/p" "$WINE_ENV_HERE/wine_ports.h")
    [ -n "$n" ] || wine_env_log "wine_ports.h names no $1"
    echo "$n"
}
WINE_LOOPBACK_PORT=$(wine_env_port kLoopbackPort)
WINE_CABLE_PORT=$(wine_env_port kCablePort)
WINE_CABLE_FAR_PORT=$(wine_env_port kCableFarPort)
WINE_WIDE_CABLE_PORT=$(wine_env_port kWideCablePort)
WINE_WIDE_CABLE_FAR_PORT=$(wine_env_port kWideCableFarPort)
WINE_REFUSED_PORT=$(wine_env_port kRefusedPort)
WINE_UNMAPPED_PORT=$(wine_env_port kUnmappedPort)
WINE_NETWORK_FAR_PORT=$(wine_env_port kNetworkFarPort)
WINE_SOCKET_FAR_PORT=$(wine_env_port kSocketFarPort)
WINE_ADAPTER_PORT=$(wine_env_port kAdapterPort)
WINE_ADAPTER_REPLUG_PORT=$(wine_env_port kAdapterReplugPort)
WINE_ADAPTER_FAR_PORT=$(wine_env_port kAdapterFarPort)

# wine_env_link_of N: the Linux path that COMN is mapped to.
wine_env_link_of() {
    case "$1" in
        "$WINE_LOOPBACK_PORT") echo "$WINE_PORTS/loopback" ;;
        "$WINE_CABLE_PORT") echo "$WINE_PORTS/cable-a.1" ;;
        "$WINE_CABLE_FAR_PORT") echo "$WINE_PORTS/cable-a.2" ;;
        "$WINE_WIDE_CABLE_PORT") echo "$WINE_PORTS/cable-b.1" ;;
        "$WINE_WIDE_CABLE_FAR_PORT") echo "$WINE_PORTS/cable-b.2" ;;
        "$WINE_REFUSED_PORT") echo "$WINE_PORTS/not-a-device" ;;
        "$WINE_NETWORK_FAR_PORT") echo "$WINE_PORTS/netpty.far" ;;
        "$WINE_SOCKET_FAR_PORT") echo "$WINE_PORTS/netsock.far" ;;
        "$WINE_ADAPTER_PORT" | "$WINE_ADAPTER_REPLUG_PORT") echo "$WINE_PORTS/adapter.1" ;;
        "$WINE_ADAPTER_FAR_PORT") echo "$WINE_PORTS/adapter.2" ;;
        *) echo "$WINE_PORTS/missing-com$1" ;;
    esac
}

wine_env_prefix() {
    export WINEPREFIX="$WINE_ENV_BUILD/wineprefix"
    export WINEDEBUG=${WINEDEBUG:--all}
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # A prefix is of one architecture for good: one left by a build of the
    # other kind is made anew.
    if [ -f "$WINEPREFIX/system.reg" ] && ! grep -qx "#arch=$WINE_ENV_PREFIX_ARCH" "$WINEPREFIX/system.reg"; then
        wine_env_log "Wine prefix in $WINEPREFIX is not $WINE_ENV_PREFIX_ARCH; making it anew"
        wineserver -k >/dev/null 2>&1 || true
        rm -rf "$WINEPREFIX"
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        wine_env_log "creating $WINE_ENV_PREFIX_ARCH Wine prefix in $WINEPREFIX"
        WINEARCH=$WINE_ENV_PREFIX_ARCH "$WINE_ENV_WINE" wineboot -i >/dev/null 2>&1 || true
        wineserver -w >/dev/null 2>&1 || true
    fi
}

wine_env_map_ports() {
    local reg="$WINE_PORTS/ports.reg" n
    {
        printf 'REGEDIT4\n\n[-HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n\n'
        printf '[HKEY_LOCAL_MACHINE\\Software\\Wine\\Ports]\n'
        for n in $(seq 1 16); do printf '"COM%d"="%s"\n' "$n" "$(wine_env_link_of "$n")"; done
        printf '\n[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\n"Managed"="N"\n'
    } >"$reg"
    if ! cmp -s "$reg" "$WINEPREFIX/.sevrinport-ports.reg"; then
        "$WINE_ENV_WINE" regedit /S "$reg" >/dev/null 2>&1
        cp "$reg" "$WINEPREFIX/.sevrinport-ports.reg"
    fi
    # Wine writes the links afresh when it starts; stale ones would stay.
    wineserver -k >/dev/null 2>&1 || true
    wineserver -w >/dev/null 2>&1 || true
    rm -f "$WINEPREFIX"/dosdevices/com*
}

# wine_env_server: the session's one Wine server, kept up until wine_env_down.
wine_env_server() {
    wineserver -p >>"$WINE_PORTS/wineserver.log" 2>&1 </dev/null || true
}

# wine_env_display: the session's one display. A display already given in
# DISPLAY is used as it is (a person may want to see the dialogs);
# otherwise an Xvfb of its own, on a number no other server uses.
WINE_ENV_XVFB_PID=
wine_env_display() {
    [ -z "${DISPLAY:-}" ] || return 0
    local number="$WINE_PORTS/display" i
    rm -f "$number"
    Xvfb -displayfd 3 -screen 0 1024x768x24 3>"$number" </dev/null >/dev/null 2>&1 &
    WINE_ENV_XVFB_PID=$!
    for i in $(seq 1 100); do
        [ -s "$number" ] && break
        sleep 0.05
    done
    if [ ! -s "$number" ]; then
        wine_env_log "Xvfb did not start"
        return 1
    fi
    DISPLAY=":$(head -n1 "$number")"
    export DISPLAY
}

# wine_env_cable NAME: a null-modem cable between $WINE_PORTS/NAME.1 and .2
wine_env_cable() {
    rm -f "$WINE_PORTS/$1.1" "$WINE_PORTS/$1.2"
    socat "pty,raw,echo=0,link=$WINE_PORTS/$1.1" "pty,raw,echo=0,link=$WINE_PORTS/$1.2" </dev/null >/dev/null 2>&1 &
    WINE_ENV_PIDS+=($!)
    echo $! >"$WINE_PORTS/$1.pid"
}

# wine_env_loopback: a pty whose far end echoes every byte back.
wine_env_loopback() {
    rm -f "$WINE_PORTS/loopback"
    socat "pty,raw,echo=0,link=$WINE_PORTS/loopback" "exec:cat" </dev/null >/dev/null 2>&1 &
    WINE_ENV_PIDS+=($!)
    echo $! >"$WINE_PORTS/loopback.pid"
}

# Cable control, so that a test program can make a far end vanish and come
# back: it writes a line "cut NAME SERIAL" or "mend NAME SERIAL" (NAME is
# cable-a or cable-b) into the FIFO "$WINE_PORTS/control" (Z:\... from
# Windows), then waits until "$WINE_PORTS/control.done" holds "SERIAL ok"
# (or "SERIAL failed"). A cut ends the cable's socat, as a peer that goes
# away would, and removes its links: a stale link would name whatever pty
# gets that number next. A mend starts the cable again under the same links.
wine_env_process_gone() {
    [ ! -d "/proc/$1" ] || grep -q '^[0-9]* (.*) Z' "/proc/$1/stat" 2>/dev/null
}

wine_env_control_serve() {
    local fifo="$WINE_PORTS/control" verb name serial result pid i
    local restarted=()
    # Runs under the callers' set -e: a failed kill must not end the loop.
    trap 'for pid in "${restarted[@]}"; do kill "$pid" 2>/dev/null || true; done; exit 0' TERM INT
    exec 3<>"$fifo"
    while read -r verb name serial <&3; do
        result=failed
        case "$name" in cable-a|cable-b) ;; *) verb=unknown ;; esac
        case "$verb" in
            cut)
                pid=$(cat "$WINE_PORTS/$name.pid" 2>/dev/null || true)
                if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
                for i in $(seq 1 100); do
                    { [ -z "$pid" ] || wine_env_process_gone "$pid"; } && break
                    sleep 0.02
                done
                rm -f "$WINE_PORTS/$name.1" "$WINE_PORTS/$name.2"
                # A cable this loop started is its child: reap it, and never
                # signal that pid again, it may be reused.
                if [ -n "$pid" ] && [[ " ${restarted[*]} " == *" $pid "* ]]; then
                    wait "$pid" 2>/dev/null || true
                    local kept=() other
                    for other in "${restarted[@]}"; do [ "$other" = "$pid" ] || kept+=("$other"); done
                    restarted=("${kept[@]}")
                fi
                { [ -z "$pid" ] || wine_env_process_gone "$pid"; } && result=ok
                ;;
            mend)
                pid=$(cat "$WINE_PORTS/$name.pid" 2>/dev/null || true)
                if [ -n "$pid" ] && ! wine_env_process_gone "$pid" && [ -e "$WINE_PORTS/$name.1" ]; then
                    result=ok
                else
                    wine_env_cable "$name"
                    restarted+=("$!")
                    wine_env_wait_links "$WINE_PORTS/$name.1" "$WINE_PORTS/$name.2" && result=ok
                fi
                ;;
        esac
        printf '%s %s\n' "$serial" "$result" >"$WINE_PORTS/control.done.tmp"
        mv -f "$WINE_PORTS/control.done.tmp" "$WINE_PORTS/control.done"
    done
}

# wine_env_control: serves the cable control FIFO until wine_env_down.
wine_env_control() {
    rm -f "$WINE_PORTS/control" "$WINE_PORTS/control.done"
    mkfifo "$WINE_PORTS/control"
    wine_env_control_serve </dev/null >/dev/null 2>&1 &
    WINE_ENV_PIDS+=($!)
}

wine_env_wait_links() {
    local i link
    for i in $(seq 1 100); do
        local missing=0
        for link in "$@"; do [ -e "$link" ] || missing=1; done
        [ $missing = 0 ] && return 0
        sleep 0.05
    done
    wine_env_log "ports did not come up: $*"
    return 1
}

wine_env_down() {
    local pid
    for pid in "${WINE_ENV_PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${WINE_ENV_PIDS[@]}"; do wait "$pid" 2>/dev/null || true; done
    WINE_ENV_PIDS=()
    wineserver -k >/dev/null 2>&1 || true
    # The display goes last: a Wine program still up would complain of it.
    if [ -n "$WINE_ENV_XVFB_PID" ]; then
        kill "$WINE_ENV_XVFB_PID" 2>/dev/null || true
        wait "$WINE_ENV_XVFB_PID" 2>/dev/null || true
        WINE_ENV_XVFB_PID=
        unset DISPLAY
    fi
}

# wine_env_up BUILD_DIR: prefix, port map, server, display, cables and
# loopback, once for the whole session.
wine_env_up() {
    WINE_ENV_BUILD=$(cd "$1" && pwd)
    WINE_PORTS="$WINE_ENV_BUILD/ports"
    export WINE_PORTS
    mkdir -p "$WINE_PORTS" "$WINE_PORTS/not-a-device"
    wine_env_select_arch || return 1
    wine_env_prefix
    wine_env_map_ports
    wine_env_server
    wine_env_display || return 1
    wine_env_cable cable-a
    wine_env_cable cable-b
    wine_env_cable adapter
    wine_env_loopback
    wine_env_control
    wine_env_wait_links "$WINE_PORTS/cable-a.1" "$WINE_PORTS/cable-a.2" "$WINE_PORTS/cable-b.1" \
        "$WINE_PORTS/cable-b.2" "$WINE_PORTS/adapter.1" "$WINE_PORTS/adapter.2" "$WINE_PORTS/loopback" || return 1
    wine_env_hide_machine_ports
}

# wine_env_run PROGRAM ARGS...: runs a Windows program on the session's
# display, by the loader of the prefix's architecture.
wine_env_run() {
    "$WINE_ENV_WINE" "$@"
}

# wine_env_hide_machine_ports: Wine gives the machine's own serial devices
# (/dev/ttyS*, ttyUSB*, ttyACM*) the numbers left free when its session
# starts. Once it has made them, each is pointed at a path that does not
# exist, so that a program here that opens every port (portcheck list) opens
# none of the machine's. A link only removed would not do: Wine then falls
# back to /dev/ttyS<N-1> for COMN, which may be a real device.
wine_env_hide_machine_ports() {
    "$WINE_ENV_WINE" cmd /c exit >/dev/null 2>&1 </dev/null
    wine_env_wait_links "$WINEPREFIX/dosdevices/com1" || return 1
    local link target
    for link in "$WINEPREFIX"/dosdevices/com*; do
        target=$(readlink "$link") || continue
        [[ $target == "$WINE_PORTS"/* ]] || ln -sfn "$WINE_PORTS/missing-${link##*/}" "$link"
    done
}
