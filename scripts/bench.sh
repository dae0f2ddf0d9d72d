#!/usr/bin/env bash
# The library's cost, in one table: per-call medians under Wine beside the
# raw Win32 calls on a virtual cable, and, natively against the device test
# double, instructions (callgrind) and heap allocations per call. The table,
# headed by the date, the machine and the Wine version, is printed and
# written into bench/README.md between its two bench.sh markers, so the
# figures there are always a whole run of this script, never pasted.
#
#   bash scripts/bench.sh [benchmark options, e.g. --calls 5000]
#
# Expects build/win32 and build/native to be built (./dev bench does that);
# WIN32_BUILD and NATIVE_BUILD point elsewhere, BENCH_README elsewhere than
# bench/README.md.
set -euo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
WIN32_BUILD=${WIN32_BUILD:-$ROOT/build/win32}
NATIVE_BUILD=${NATIVE_BUILD:-$ROOT/build/native}
NATIVE_CALLS=${NATIVE_CALLS:-10000}
BENCH_README=${BENCH_README:-$ROOT/bench/README.md}
BEGIN_MARK='<!-- bench.sh writes from here'
END_MARK='<!-- bench.sh writes up to here'

for f in "$WIN32_BUILD/bin/serial_bench.exe" "$WIN32_BUILD/bin/Sevrinport.dll" "$NATIVE_BUILD/bin/sevrinport_cost"; do
    [ -e "$f" ] || { echo "bench: $f is missing; run ./dev bench" >&2; exit 2; }
done
# Checked before the run, so that a long measurement is never lost to it.
# shellcheck source=readme-section.sh
source "$ROOT/scripts/readme-section.sh"
readme_has_markers "$BENCH_README" "$BEGIN_MARK" "$END_MARK" || exit 2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "==> native: instructions and allocations per call ($NATIVE_CALLS calls under callgrind)" >&2
bash "$ROOT/bench/native/callgrind_cost.sh" "$NATIVE_BUILD/bin/sevrinport_cost" "$NATIVE_CALLS" >"$work/native.tsv"
echo "==> Wine: library beside raw Win32 calls on null-modem cable \"a\"" >&2
bash "$ROOT/bench/run_under_wine.sh" "$WIN32_BUILD" --tsv "$@" >"$work/wine.out" 2>"$work/wine.err" || {
    cat "$work/wine.out" "$work/wine.err" >&2
    exit 1
}
tr -d '\r' <"$work/wine.out" | grep -P '^(time|stream|imports)\t' >"$work/wine.tsv"

{
echo "Run of $(date -u '+%Y-%m-%d %H:%M UTC') on $(readme_machine); $(wine --version 2>/dev/null || echo 'Wine, version unknown')."
[ $# = 0 ] || echo "Benchmark options: \`$*\`."
echo
awk -F'\t' '
    # Imports as "WriteFile SetLastError×2"; runtime functions marked (crt).
    function calls(list,    n, i, parts, item, name, count, out) {
        n = split(list, parts, " ")
        out = ""
        for (i = 1; i <= n; ++i) {
            item = parts[i]
            count = item; sub(/.*=/, "", count)
            name = item; sub(/=.*/, "", name)
            crt = (name ~ /^msvcrt/) ? " (crt)" : ""
            sub(/.*!/, "", name)
            out = out (out == "" ? "" : ", ") name crt (count == 1 ? "" : "×" count)
        }
        return out == "" ? "none" : out
    }
    function row(label, bytes, lib, raw, ratio, ins, alloc, imp) {
        printf "| %s | %s | %s | %s | %s | %s | %s | %s |\n", label, bytes, lib, raw, ratio, ins, alloc, imp
    }
    FILENAME ~ /native/ { ins[$1] = $2; alloc[$1] = $3; next }
    $1 == "imports" { imp[$2] = $3; next }
    $1 == "time" || $1 == "stream" { key = $2 "/" $3; lib[key] = $4; raw[key] = $5; ratio[key] = $6; next }
    END {
        print "| call | bytes | library (Wine) | raw Win32 (Wine) | library/raw | instructions/call (native) | allocations/call | platform calls/call |"
        print "|---|---:|---:|---:|---:|---:|---:|---|"
        split("OpenComm32 CloseComm32 SetCommState32", single, " ")
        for (i = 1; i <= 3; ++i) row(single[i], "", "", "", "", ins[single[i]], alloc[single[i]], calls(imp[single[i]]))
        split("1 64 1024", sizes, " ")
        for (i = 1; i <= 3; ++i) {
            s = sizes[i]; k = "WriteBuff32+WriteComm32 / WriteFile/" s
            row("WriteBuff32 + WriteComm32 vs WriteFile", s, lib[k] " µs", raw[k] " µs", ratio[k],
                ins["WriteBuff32/" s] + ins["WriteComm32/" s], alloc["WriteBuff32/" s] + alloc["WriteComm32/" s],
                calls(imp["WriteBuff32"] " " imp["WriteComm32"]))
        }
        for (i = 1; i <= 3; ++i) {
            s = sizes[i]; k = "ReadComm32+ReadBuff32 / ReadFile (nothing waiting)/" s
            row("ReadComm32 + ReadBuff32 vs ReadFile, nothing waiting", s, lib[k] " µs", raw[k] " µs", ratio[k],
                ins["ReadComm32/" s] + ins["ReadBuff32"], alloc["ReadComm32/" s] + alloc["ReadBuff32"],
                calls(imp["ReadComm32"] " " imp["ReadBuff32"]))
        }
        k = "GetCommError32 / ClearCommError/0"
        row("GetCommError32 vs ClearCommError", "", lib[k] " µs", raw[k] " µs", ratio[k],
            ins["GetCommError32"], alloc["GetCommError32"], calls(imp["GetCommError32"]))
        k = "fed stream read in 1024-byte calls/1024"
        row("fed stream, ReadComm32 + ReadBuff32 vs ReadFile", "1024", lib[k] " MB/s", raw[k] " MB/s", ratio[k],
            "", "", "")
        k = "round trip on the loopback plug / WriteFile+ReadFile/1"
        row("round trip, local loopback plug: WriteComm32 + ReadComm32 vs WriteFile + ReadFile", "1",
            lib[k] " µs", raw[k] " µs", ratio[k], "", "", "")
        k = "round trip on socket:// to an echo / send+recv/1"
        if (k in lib)
            row("round trip, socket:// port to a TCP echo: WriteComm32 + ReadComm32 vs Winsock send + recv", "1",
                lib[k] " µs", raw[k] " µs", ratio[k], "", "", "")
        split("2 20", present, " ")
        for (i = 1; i <= 2; ++i) {
            k = "open+close of usb:// among adapters present / CreateFile+CloseHandle/" present[i]
            if (k in lib)
                row("OpenComm32 + CloseComm32 of a usb:// port, " present[i] " adapters present (Wine'"'"'s SetupAPI) vs CreateFileA + CloseHandle",
                    "", lib[k] " µs", raw[k] " µs", ratio[k], "", "", "")
        }
    }
' "$work/native.tsv" "$work/wine.tsv"
echo
echo "Times are medians per call, library and raw calls interleaved on one handle; the stream ratio is raw"
echo "throughput over library throughput. A round trip is one byte out and the same byte back: on the local"
echo "loopback plug (socat's pty echo), and on a socket:// port to socat's TCP echo on 127.0.0.1, interleaved"
echo "with raw Winsock's send and blocking recv of one byte on a connection of its own to the same echo."
echo "A usb:// open lists the present serial ports through SetupAPI (here Wine's, over adapters only its"
echo "registry holds) and opens the one the entry finds; every later call is the machine's own port's."
echo "Native figures are callgrind instructions per call against the device test double (its own work"
echo "included), from a run of 0 and a run of $NATIVE_CALLS calls."
} >"$work/table.md"

cat "$work/table.md"
# The section between the markers is replaced; the rest of the file stays.
readme_replace "$BENCH_README" "$BEGIN_MARK" "$END_MARK" "$work/table.md"
echo "==> table written into ${BENCH_README#"$ROOT"/}" >&2
