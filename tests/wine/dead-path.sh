#!/usr/bin/env bash
# dead-path.sh BUILD_DIR PROGRAM
# A connection that stops answering with no close and no reset, as when a
# device server loses power: in a network namespace of its own, the test
# program connects to a server on the loopback interface, and once it
# asks, the interface goes down under the open connection. Wine's sockets
# live in its server process, so the namespace gets a Wine server of its
# own, for a prefix of its own (BUILD_DIR/netns, kept and reused).
#
# Exits 77 (a skip) where no namespace can be made, saying so.
set -euo pipefail
build_dir=$(cd "$1" && pwd)
program=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${DEAD_PATH_NAMESPACE:-}" != 1 ]; then
    if ! unshare -n true 2>/dev/null; then
        echo "dead path: skipped: no network namespace can be made here (unshare -n needs root)"
        exit 77
    fi
    DEAD_PATH_NAMESPACE=1 exec unshare -n -- "$BASH" "${BASH_SOURCE[0]}" "$build_dir" "$program"
fi

ip link set lo up
# shellcheck source=../../winsupport/wine-env.sh
. "$here/../../winsupport/wine-env.sh"
netns_build="$build_dir/netns"
mkdir -p "$netns_build"
[ ! -r "$build_dir/wine-arch" ] || cp "$build_dir/wine-arch" "$netns_build/wine-arch"

servers=
cutter=
down() {
    local pid
    for pid in $cutter $servers; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    wine_env_down
}
trap down EXIT
trap 'exit 130' INT TERM

wine_env_up "$netns_build"
rm -f "$WINE_PORTS"/hostile* "$WINE_PORTS"/dead-path.*
/usr/bin/python3 "$here/../../winsupport/hostile_servers.py" "$WINE_PORTS" </dev/null \
    >>"$WINE_PORTS/hostile-servers.log" 2>&1 &
servers=$!
for _ in $(seq 1 100); do
    [ -e "$WINE_PORTS/hostile.ready" ] && break
    sleep 0.05
done
[ -e "$WINE_PORTS/hostile.ready" ] || { echo "dead path: the servers did not start" >&2; exit 1; }

# The program asks for the cut with a file, once its connection is up;
# the answer is another file.
(
    for _ in $(seq 1 1200); do
        if [ -e "$WINE_PORTS/dead-path.cut-request" ]; then
            ip link set lo down && touch "$WINE_PORTS/dead-path.cut"
            exit 0
        fi
        sleep 0.05
    done
) &
cutter=$!
touch "$WINE_PORTS/dead-path.ready"
wine_env_run "$program" --gtest_filter='DeadPathTest.*'
