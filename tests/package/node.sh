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

check_node() {
    install_tree || return
    node_target
    [ -x "$NPM" ] && [ -x "$HOST_NODE" ] || { fail "npm and node not found (Debian: apt-get install npm)"; return; }
    local app="$WORK/app" runtime="$WORK/runtime"
    local lock="$ROOT/examples/node/package-lock.json" runtime_lock="$HERE/node-runtime/package-lock.json"
    mkdir -p "$app" "$runtime"
    cp "$ROOT/examples/node/package.json" "$ROOT/examples/node/echo_exchange.js" "$app/"
    fetch_locked "$lock" node_modules/koffi "$app" &&
        fetch_locked "$lock" "node_modules/@koromix/koffi-win32-$KOFFI_CPU" "$app" &&
        fetch_locked "$runtime_lock" "node_modules/node-win-$NODE_CPU" "$runtime" || return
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
