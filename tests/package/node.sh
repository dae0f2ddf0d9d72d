# Sourced by package_test.sh: examples/node on Windows Node.js under Wine,
# with the koffi FFI, against the installed DLL of this build's width.
# Everything npm fetches is pinned by a committed package-lock.json and
# checked against its integrity hash; no install script runs.

# node_target: npm's name for the width, as koffi's build packages spell it
# (ia32, x64) and as the Node.js package does (x86, x64).
node_target() {
    if [ "$ARCH" = win64 ]; then KOFFI_CPU=x64 NODE_CPU=x64; else KOFFI_CPU=ia32 NODE_CPU=x86; fi
}

# npm_install DIR CPU LOG: the lock of DIR installed for Windows on CPU.
npm_install() {
    (cd "$1" && "$NPM" ci --os=win32 --cpu="$2" --ignore-scripts --no-audit --no-fund --loglevel=error) >"$3" 2>&1
}

check_node() {
    install_tree || return
    node_target
    [ -x "$NPM" ] || { fail "npm not found (Debian: apt-get install npm)"; return; }
    local app="$WORK/app" runtime="$WORK/runtime"
    mkdir -p "$app" "$runtime"
    cp "$ROOT/examples/node/package.json" "$ROOT/examples/node/package-lock.json" \
        "$ROOT/examples/node/echo_exchange.js" "$app/"
    cp "$HERE/node-runtime/package.json" "$HERE/node-runtime/package-lock.json" "$runtime/"
    if npm_install "$app" "$KOFFI_CPU" "$WORK/npm-app.log" && npm_install "$runtime" "$NODE_CPU" "$WORK/npm-runtime.log"; then
        pass "npm ci: koffi for win32-$KOFFI_CPU and Node.js for win-$NODE_CPU, as the lock files pin them"
    else
        fail "npm ci"; cat "$WORK/npm-app.log" "$WORK/npm-runtime.log"; return
    fi
    local node="$runtime/node_modules/node-win-$NODE_CPU/bin/node.exe"
    [ -f "$node" ] || { fail "no $node"; return; }
    [ -f "$app/node_modules/@koromix/koffi-win32-$KOFFI_CPU/win32_$KOFFI_CPU/koffi.node" ] ||
        { fail "koffi's win32-$KOFFI_CPU build is not installed"; return; }
    cp "$WORK/prefix/bin/Sevrinport.dll" "$app/"
    wine_up || return
    # Node.js 22 refuses a Windows older than 8.1: this prefix reports
    # Windows 10 to node.exe alone, not to the other test programs.
    "$WINE_ENV_WINE" reg add 'HKCU\Software\Wine\AppDefaults\node.exe' /v Version /d win10 /f >/dev/null 2>&1 ||
        { fail "Windows version for node.exe"; return; }
    run_exchange node_echo_exchange "$app" "$node" echo_exchange.js "$LOOPBACK_PORT"
    grep -q '^settings:  9600 baud, parity code 0, 8 data bits, 1 stop bit$' "$WORK/node_echo_exchange.out" ||
        fail "node_echo_exchange: the records' slots did not come back"
}
