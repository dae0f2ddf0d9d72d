#!/usr/bin/env bash
# The release archives from the win32 and win64 builds, which ./dev package
# has just built: Sevrinport-<version>-win32.zip and -win64.zip, put in
# build/packages/.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OUT="$ROOT/build/packages"
mkdir -p "$OUT"

made=()
for preset in win32 win64; do
    build="$ROOT/build/$preset"
    if [ ! -f "$build/CPackConfig.cmake" ]; then
        echo "package: $build is not configured; run ./dev package, which builds it first" >&2
        exit 1
    fi
    # cpack's scratch tree stays in the build directory, the archive alone goes out.
    rm -rf "$build/packages"
    (cd "$build" && cpack --config CPackConfig.cmake -B "$build/packages" >"$build/packages.log" 2>&1) || {
        cat "$build/packages.log" >&2
        exit 1
    }
    for zip in "$build"/packages/*.zip; do
        cp -f "$zip" "$OUT/"
        made+=("$OUT/$(basename "$zip")")
    done
done

for zip in "${made[@]}"; do
    printf '==> %s\n' "$zip" >&2
    cmake -E tar tf "$zip" | grep -v '/$' | sed 's/^/      /' >&2
done
printf '==> archives in %s\n' "$OUT" >&2
