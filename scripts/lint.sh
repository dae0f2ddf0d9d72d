#!/usr/bin/env bash
# Code hygiene: every C and C++ file follows .clang-format, every relative
# link of the Markdown pages resolves, ./dev's help builds nothing, and the
# library's own sources pass cppcheck and clang-tidy (.clang-tidy) without a
# finding. Exits nonzero after listing every finding.
set -uo pipefail
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$ROOT"

failed=0
say() { printf 'lint: %s\n' "$*" >&2; }

# Tracked files when this is a clone; otherwise the tree without builds.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.c' '*.cpp' '*.h')
else
    mapfile -t sources < <(find . -path ./build -prune -o \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print)
fi
existing=()
for f in "${sources[@]}"; do [ -f "$f" ] && existing+=("$f"); done

say "clang-format: ${#existing[@]} files"
if ! clang-format --dry-run --Werror "${existing[@]}"; then
    say "files differ from .clang-format; run: clang-format -i <file>"
    failed=1
fi

say "links: every relative link of the Markdown pages"
perl "$ROOT/scripts/check-links.pl" || failed=1
say "dev: help answers at once"
bash "$ROOT/scripts/check-dev-help.sh" || failed=1

# The library: port logic, frame, device and diagnostics, both platform sides.
portable=(src/frame/port_context.cpp src/port/*.cpp src/diag/log_entry.cpp src/diag/error_dialog_fake.cpp
          src/diag/log_file_fake.cpp src/device/serial_device_fake.cpp src/device/device_router.cpp
          src/network/port_map.cpp src/network/port_url.cpp src/network/telnet_escape.cpp
          src/network/telnet_decoder.cpp src/network/telnet_negotiation.cpp src/network/com_port_option.cpp
          src/network/network_device.cpp src/network/socket_link_fake.cpp
          src/diag/error_dialog.cpp src/trace/trace_start.cpp src/trace/trace_writer.cpp src/trace/traced_calls.cpp
          src/trace/trace_text.cpp src/trace/trace_network.cpp src/trace/trace_output_fake.cpp
          src/trace/trace_process_fake.cpp src/settings/settings_file_fake.cpp src/replay/replay_refusal.cpp
          src/replay/recording_lines.cpp src/replay/recorded_line.cpp src/replay/recorded_session.cpp
          src/replay/session_walk.cpp src/replay/replay_options.cpp src/replay/replay_script.cpp
          src/replay/replay_port.cpp src/replay/replay_file_fake.cpp src/thread/thread_wait_fake.cpp)
win32=(src/device/serial_device_win32.cpp src/diag/error_dialog_win32.cpp src/diag/log_file_win32.cpp
       src/frame/dll_main.cpp src/settings/settings_file_win32.cpp src/network/socket_link_win32.cpp
       src/trace/trace_output_win32.cpp src/trace/trace_process_win32.cpp src/replay/replay_file_win32.cpp
       src/thread/thread_wait_win32.cpp)

say "cppcheck: src/ include/"
if ! cppcheck --enable=warning,style,performance,portability --std=c++14 --language=c++ -I include -I src \
        --inline-suppr --quiet --error-exitcode=1 src/ include/; then
    failed=1
fi

say "clang-tidy: ${#portable[@]} portable and ${#win32[@]} Win32 sources"
tidy() {
    local out
    out=$(clang-tidy --quiet "$@" 2>&1) && return 0
    printf '%s\n' "$out" | grep -v 'warnings\? generated' >&2
    return 1
}
tidy "${portable[@]}" -- -std=c++14 -Iinclude -Isrc || failed=1
# Against MinGW-w64's headers, as the DLL is built.
tidy "${win32[@]}" -- --target=i686-w64-mingw32 -std=c++14 -Iinclude -Isrc || failed=1
tidy "${win32[@]}" -- --target=x86_64-w64-mingw32 -std=c++14 -Iinclude -Isrc || failed=1

if [ $failed != 0 ]; then
    say "findings above"
    exit 1
fi
say "clean"
