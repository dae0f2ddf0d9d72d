# shellcheck shell=bash
# Sourced by package_test.sh: examples/node on Windows Node.js under Wine,
# with the koffi FFI, against the installed DLL of this build's width.
# Everything taken from the npm registry is pinned by a committed
# package-lock.json and checked against its SHA-512; no install script runs.

# node_target: npm's name for the width, as koffi's build packages spell it
# (ia32, x64) and as the Node.js package does (x86, x64).
node_target() {
    if [ "$ARCH" = win64 ]; then KOFFI_CPU=x64 NODE_CPU=x64; else KOFFI_CPU=ia32 NODE_CPU=x86; fi
}

# fetch_locked LOCK KEY DIR: the package at KEY of LOCK (node_modules/koffi)
# fetched with npm pack, checked against the lock's SHA-512 and unpacked
# under DIR/KEY. npm itself would install only packages for the host; this
# takes the Windows builds with any npm, and exactly those asked for.
fetch_locked() {
    local lock=$1 key=$2 dir=$3 name version tarball
    read -r name version _ < <("$HOST_NODE" "$HERE/locked_package.js" entry "$lock" "$key") ||
        { fail "$key: not taken from ${lock#"$ROOT"/}"; return 1; }
    mkdir -p "$WORK/tarballs" "$dir/$key"
    tarball=$(cd "$WORK/tarballs" && "$NPM" pack "$name@$version" --pack-destination . --silent 2>>"$WORK/npm.log") ||
        { fail "npm pack $name@$version"; cat "$WORK/npm.log"; return 1; }
    "$HOST_NODE" "$HERE/locked_package.js" check "$lock" "$key" "$WORK/tarballs/$tarball" ||
        { fail "$name@$version from the registry is not what $lock pins"; return 1; }
    tar -xzf "$WORK/tarballs/$tarball" -C "$dir/$key" --strip-components=1 || { fail "unpacking $tarball"; return 1; }
    pass "$name@$version fetched, its SHA-512 as ${lock#"$ROOT"/} pins it"
}

# node_app: examples/node's koffi for this width in $WORK/app with the
# installed DLL, and Windows Node.js as $NODE_EXE, under a running Wine.
node_app() {
    install_tree || return 1
    node_target
    [ -x "$NPM" ] && [ -x "$HOST_NODE" ] || { fail "npm and node not found (Debian: apt-get install npm)"; return 1; }
    local app="$WORK/app" runtime="$WORK/runtime"
    local lock="$ROOT/examples/node/package-lock.json" runtime_lock="$HERE/node-runtime/package-lock.json"
    mkdir -p "$app" "$runtime"
    cp "$ROOT/examples/node/package.json" "$ROOT/examples/node/echo_exchange.js" "$app/"
    fetch_locked "$lock" node_modules/koffi "$app" &&
        fetch_locked "$lock" "node_modules/@koromix/koffi-win32-$KOFFI_CPU" "$app" &&
        fetch_locked "$runtime_lock" "node_modules/node-win-$NODE_CPU" "$runtime" || return 1
    NODE_EXE="$runtime/node_modules/node-win-$NODE_CPU/bin/node.exe"
    [ -f "$NODE_EXE" ] || { fail "no $NODE_EXE"; return 1; }
    [ -f "$app/node_modules/@koromix/koffi-win32-$KOFFI_CPU/win32_$KOFFI_CPU/koffi.node" ] ||
        { fail "koffi's win32-$KOFFI_CPU build is not installed"; return 1; }
    cp "$WORK/prefix/bin/Sevrinport.dll" "$app/"
    wine_up || return 1
    # Node.js 22 refuses a Windows older than 8.1: this prefix reports
    # Windows 10 to node.exe alone, not to the other test programs.
    "$WINE_ENV_WINE" reg add 'HKCU\Software\Wine\AppDefaults\node.exe' /v Version /d win10 /f >/dev/null 2>&1 ||
        { fail "Windows version for node.exe"; return 1; }
}

check_node() {
    node_app || return
    run_exchange node_echo_exchange "$WORK/app" "$NODE_EXE" echo_exchange.js "$LOOPBACK_PORT"
    grep -q '^settings:  9600 baud, parity code 0, 8 data bits, 1 stop bit$' "$WORK/node_echo_exchange.out" ||
        fail "node_echo_exchange: the records' slots did not come back"
}

# A Node.js application that uses only the eight calls, recorded with the
# trace against a scale program on the far end of a pseudo-terminal pair,
# then replayed with the scale and the pair gone: the same output.
check_node_replay() {
    node_app || return
    local app="$WORK/app" port=$WINE_CABLE_PORT
    cp "$HERE/node-replay/weigh.js" "$app/"
    python3 "$HERE/node-replay/scale_device.py" "$(wine_env_link_of "$WINE_CABLE_FAR_PORT")" "$WORK/scale.ready" &
    local scale=$! i
    for i in $(seq 1 100); do [ -e "$WORK/scale.ready" ] && break; sleep 0.05; done
    SEVRINPORT_TRACE=weigh-trace.txt run_caller recorded "$app" "$NODE_EXE" weigh.js "$port"
    kill "$scale" 2>/dev/null
    [ "$status" = 0 ] && pass "recorded: exit 0" || { fail "recorded: exit $status"; cat "$WORK/recorded.out"; }
    grep -q '^weight 3:  sent 2, "ST,GS,  12.9 kg\\r\\n"$' "$WORK/recorded.out" ||
        fail "recorded: the scale's third answer is not in the output"
    kill "$(cat "$WINE_PORTS/cable-a.pid")" 2>/dev/null
    rm -f "$(wine_env_link_of "$port")" "$(wine_env_link_of "$WINE_CABLE_FAR_PORT")"
    printf '[Ports]\r\nCOM%s=replay://weigh-trace.txt\r\n' "$port" >"$app/Sevrinport.ini"
    run_caller replayed "$app" "$NODE_EXE" weigh.js "$port"
    [ "$status" = 0 ] && pass "replayed: exit 0" || fail "replayed: exit $status"
    if diff "$WORK/recorded.out" "$WORK/replayed.out" >"$WORK/replay.diff"; then
        pass "replayed: the same output as recorded, the scale gone"
    else
        fail "replayed: the output differs"; cat "$WORK/replay.diff"
    fi
    [ ! -e "$app/Sevrinport.txt" ] || { fail "replayed: the library logged"; cat "$app/Sevrinport.txt"; }

    # The example calls Win32 on the handle, which a handle of the
    # library's own refuses: a replay cannot give it what it asks.
    printf '[Ports]\r\nCOM%s=loop://\r\n' "$port" >"$app/Sevrinport.ini"
    run_caller loop_echo "$app" "$NODE_EXE" echo_exchange.js "$port"
    grep -q '^time-outs: failed$' "$WORK/loop_echo.out" && pass "loop_echo: SetCommTimeouts refused the library's handle" ||
        fail "loop_echo: SetCommTimeouts on the library's handle did not fail"
}
