#!/usr/bin/env bash
# ./dev help and ./dev CMD --help answer at once: exit 0 with the command's
# line of the summary, building and installing nothing. cmake, dpkg,
# dpkg-query, apt-get and sudo are replaced by stand-ins that fail loudly, so
# help that reaches a build or an install fails here.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
stand_ins=$(mktemp -d)
trap 'rm -rf "$stand_ins"' EXIT
for tool in cmake ctest dpkg dpkg-query apt-get sudo; do
    printf '#!/bin/sh\necho "check-dev-help: %s was run" >&2\nexit 97\n' "$tool" >"$stand_ins/$tool"
    chmod +x "$stand_ins/$tool"
done

failed=0
check() {
    local want=$1 out status
    shift
    out=$(PATH="$stand_ins:$PATH" "$ROOT/dev" "$@" 2>&1)
    status=$?
    if [ $status != 0 ] || ! grep -qF -- "$want" <<<"$out"; then
        printf 'check-dev-help: ./dev %s: status %s, output:\n%s\n' "$*" "$status" "$out" >&2
        failed=1
    fi
}

check "./dev help [CMD]" help
mapfile -t commands < <("$ROOT/dev" help | sed -n 's|^  \./dev \([a-z-]*\).*|\1|p')
for cmd in "${commands[@]}"; do
    check "./dev $cmd" "$cmd" --help
    check "./dev $cmd" help "$cmd"
done
[ $failed = 0 ] && echo "check-dev-help: ${#commands[@]} commands answer --help at once" >&2
exit $failed
