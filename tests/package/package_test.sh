#!/usr/bin/env bash
# What a caller gets from an installed tree or the release archive.
#   package_test.sh CHECK BUILD_DIR SETTINGS_FILE
# CHECK: examples | archive | wrong_arch | symbols | msvc_abi | node | node_replay.
# SETTINGS_FILE (written by CMake) names the tools, the toolchain files and
# what the archive should hold.
set -uo pipefail
check=$1
BUILD=$(cd "$2" && pwd)
# shellcheck source=/dev/null
source "$3"
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/../.." && pwd)
# The Wine environment, and its loopback plug, where every caller here runs
# its exchange; the layout comes with the script.
WINE_ENV="$ROOT/winsupport/wine-env.sh"
# shellcheck source=../../winsupport/wine-env.sh
source "$WINE_ENV"
LOOPBACK_PORT=$WINE_LOOPBACK_PORT

failures=0
fail() { printf 'FAIL: %s\n' "$*"; failures=$((failures + 1)); }
pass() { printf 'ok:   %s\n' "$*"; }
finish() { [ $failures = 0 ] && echo "PASSED: $check" || echo "FAILED: $check ($failures)"; }

WORK="$BUILD/package-tests/$check"
rm -rf "$WORK" && mkdir -p "$WORK"

# install_tree: this build installed into $WORK/prefix, as a caller's would be.
install_tree() {
    if "$CMAKE" --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1; then
        pass "cmake --install into a scratch prefix"
    else
        fail "cmake --install"; cat "$WORK/install.log"; return 1
    fi
}

# configure_examples TOOLCHAIN LOG: the stand-alone examples project against
# the installed tree; its status is the configure's.
configure_examples() {
    "$CMAKE" -S "$ROOT/examples" -B "$WORK/examples" -DCMAKE_TOOLCHAIN_FILE="$1" \
        -DCMAKE_PREFIX_PATH="$WORK/prefix" -DCMAKE_BUILD_TYPE=Release \
        "-DCMAKE_C_FLAGS=-Wall -Wextra -Wpedantic -Werror" >"$2" 2>&1
}

imports_of() { "$OBJDUMP" -p "$1" | sed -n 's/^[[:space:]]*DLL Name: //p'; }

# run_caller NAME DIR PROGRAM ARGS...: PROGRAM run from DIR under Wine,
# under a time limit; its output in $WORK/NAME.out and .err, its exit
# status in $status.
run_caller() {
    local name=$1 dir=$2
    shift 2
    (cd "$dir" && timeout -k 5 60 bash -c 'source "$1"; shift; wine_env_run "$@"' _ \
        "$WINE_ENV" "$@") >"$WORK/$name.out" 2>"$WORK/$name.err"
    status=$?
    sed -i 's/\r$//' "$WORK/$name.out"
}

# run_exchange NAME DIR PROGRAM ARGS...: a caller's exchange on the loopback
# plug, run from DIR under Wine, its output in a file (Windows Node.js cannot
# write to a pipe), under a time limit so that a read without time-outs
# cannot hang the test. Every caller here prints the same lines.
run_exchange() {
    local name=$1 dir=$2
    shift 2
    run_caller "$name" "$dir" "$@"
    if [ "$status" = 0 ]; then pass "$name: exit 0"; else fail "$name: exit $status"; fi
    local line
    for line in "open:      COM$LOOPBACK_PORT, handle [1-9][0-9]*" 'sent:      18 of 18 bytes' \
        'read:      3 bytes "Hel"' 'received:  "Hello, Sevrinport!"' 'line:      0 bytes waiting' '^closed$' \
        '^echo OK$'; do
        grep -q -- "$line" "$WORK/$name.out" || fail "$name: no line matching '$line'"
    done
    [ "$(grep -c '^read:      3 bytes' "$WORK/$name.out")" = 6 ] || fail "$name: not six reads of 3 bytes"
    [ ! -e "$dir/Sevrinport.txt" ] || fail "$name: the library logged a failure"
    if [ $failures != 0 ]; then cat "$WORK/$name.out" "$WORK/$name.err"; fi
}

run_example() { run_exchange "$1" "$WORK/examples/bin" "./$1.exe" "$LOOPBACK_PORT"; }

# wine_up: the Wine environment for this check, taken down when it ends.
wine_up() {
    trap 'wine_env_down; finish' EXIT
    wine_env_up "$BUILD" || { fail "Wine environment"; return 1; }
}

# pkgconfig_examples: both examples built with the plain compiler line that
# pkg-config gives for the installed tree, as an MSYS2 user builds them.
pkgconfig_examples() {
    local out="$WORK/pkgconfig" flags libs
    mkdir -p "$out"
    export PKG_CONFIG_LIBDIR="$WORK/prefix/lib/pkgconfig" PKG_CONFIG_PATH=
    unset PKG_CONFIG_SYSROOT_DIR
    [ "$("$PKG_CONFIG" --modversion sevrinport)" = "$VERSION" ] || fail "pkg-config: not version $VERSION"
    flags=$("$PKG_CONFIG" --cflags sevrinport) && libs=$("$PKG_CONFIG" --libs sevrinport) ||
        { fail "pkg-config does not know sevrinport"; return; }
    # shellcheck disable=SC2086 # the flags are words
    if "$CC" -std=c99 -Wall -Wextra -Wpedantic -Werror $flags -o "$out/linked_caller.exe" \
        "$ROOT/examples/linked_caller.c" "$ROOT/examples/echo_exchange.c" $libs -static-libgcc >"$WORK/pkgconfig.log" 2>&1 &&
        "$CC" -std=c99 -Wall -Wextra -Wpedantic -Werror $flags -o "$out/loaded_caller.exe" \
            "$ROOT/examples/loaded_caller.c" "$ROOT/examples/echo_exchange.c" -static-libgcc >>"$WORK/pkgconfig.log" 2>&1; then
        pass "examples built by the compiler line of pkg-config: $flags $libs"
    else
        fail "examples do not build from pkg-config's flags"; cat "$WORK/pkgconfig.log"; return
    fi
    cp "$WORK/prefix/bin/Sevrinport.dll" "$out/"
    run_exchange pkgconfig_linked_caller "$out" ./linked_caller.exe "$LOOPBACK_PORT"
    run_exchange pkgconfig_loaded_caller "$out" ./loaded_caller.exe "$LOOPBACK_PORT"
}

check_examples() {
    install_tree || return
    if configure_examples "$TOOLCHAIN" "$WORK/configure.log" &&
        "$CMAKE" --build "$WORK/examples" >"$WORK/build.log" 2>&1; then
        pass "examples configured and built against the installed tree, no warnings"
    else
        fail "examples do not build against the installed tree"; cat "$WORK/configure.log" "$WORK/build.log"; return
    fi
    # $<TARGET_FILE:Sevrinport::Sevrinport> is the installed DLL.
    cmp -s "$WORK/prefix/bin/Sevrinport.dll" "$WORK/examples/bin/Sevrinport.dll" ||
        fail "the DLL beside the examples is not the installed one"
    imports_of "$WORK/examples/bin/linked_caller.exe" | grep -qx 'Sevrinport.dll' ||
        fail "linked_caller does not import Sevrinport.dll"
    if imports_of "$WORK/examples/bin/loaded_caller.exe" | grep -qix 'Sevrinport.dll'; then
        fail "loaded_caller imports Sevrinport.dll instead of loading it"
    fi
    wine_up || return
    run_example linked_caller
    run_example loaded_caller
    pkgconfig_examples
}

check_archive() {
    local zip="$WORK/$ARCHIVE_NAME.zip"
    if "$CPACK" --config "$BUILD/CPackConfig.cmake" -B "$WORK" >"$WORK/cpack.log" 2>&1; then
        pass "cpack"
    else
        fail "cpack"; cat "$WORK/cpack.log"; return
    fi
    local made
    made=$(cd "$WORK" && ls -- *.zip 2>/dev/null)
    [ "$made" = "$ARCHIVE_NAME.zip" ] && pass "archive named $made" ||
        { fail "archives made: '$made', wanted $ARCHIVE_NAME.zip"; return; }
    (cd "$WORK" && "$CMAKE" -E tar tf "$zip") | grep -v '/$' | sort >"$WORK/contents"
    # The documents are whatever docs/ holds for the kit's users, each of
    # them shipped: every page but the one on testing the project, and the
    # pictures they show.
    {
        printf "$ARCHIVE_NAME/%s\n" LICENSE README.md bin/Sevrinport.dll bin/Sevrinport.dll.debug bin/portcheck.exe \
            include/sevrinport.h lib/Sevrinport.def lib/Sevrinport.lib "lib/$IMPORT_LIBRARY" \
            lib/pkgconfig/sevrinport.pc lib/cmake/Sevrinport/SevrinportConfig.cmake \
            lib/cmake/Sevrinport/SevrinportConfigVersion.cmake lib/cmake/Sevrinport/SevrinportTargets.cmake \
            "lib/cmake/Sevrinport/SevrinportTargets-$BUILD_CONFIG.cmake" "cmake/$KIT_TOOLCHAIN"
        (cd "$ROOT" && find docs -name '*.md' ! -name testing.md && find docs/images -type f &&
            find examples -name node_modules -prune -o -type f -print) |
            sed "s|^|$ARCHIVE_NAME/|"
    } | sort >"$WORK/wanted"
    if diff -u "$WORK/wanted" "$WORK/contents"; then pass "archive holds exactly the release files"; else
        fail "archive contents differ (- wanted, + found)"; fi
    mkdir -p "$WORK/unpacked"
    (cd "$WORK/unpacked" && "$CMAKE" -E tar xf "$zip")
    local kit="$WORK/unpacked/$ARCHIVE_NAME"
    check_shipped_images "$kit" archived
    check_kit_pages "$kit"
    if perl "$ROOT/scripts/check-links.pl" --root "$kit" 2>"$WORK/links.log"; then
        pass "every link of the unpacked archive's pages resolves inside it: $(tail -n 1 "$WORK/links.log")"
    else
        fail "links of the unpacked archive that lead out of it"; cat "$WORK/links.log"
    fi
    build_kit_examples "$kit"
}

# check_kit_pages KIT: the kit's pages speak only of what the kit holds:
# outside the quoted output of their code blocks, none names the project's
# tests, its ./dev commands or its Wine environment, none of which it ships.
check_kit_pages() {
    local found
    found=$(cd "$1" && awk 'FNR == 1 { fenced = 0 } /^```/ { fenced = !fenced; next }
        !fenced && /tests\/|\.\/dev|winsupport\// { print FILENAME ":" FNR ": " $0 }' README.md docs/*.md)
    if [ -z "$found" ]; then pass "the kit's pages name nothing of the project's tree"; else
        fail "the kit's pages name what the kit does not hold"; printf '%s\n' "$found"; fi
}

# readme_commands README HEADING: the ```sh blocks of that section, as one
# script; the other blocks (```bat) are for Windows.
readme_commands() {
    awk -v heading="## $2" '
        /^## / { inside = ($0 == heading) }
        inside && /^```/ { if (block) { block = 0 } else if ($0 == "```sh") { block = 1; next } }
        inside && block { print }' "$1"
}

# build_kit_examples KIT: the examples built in the unpacked archive by the
# commands of its README, then run from where they landed.
build_kit_examples() {
    local kit=$1 script="$WORK/kit-commands.sh"
    readme_commands "$kit/README.md" "Build the examples" >"$script"
    grep -q 'cmake --build' "$script" && grep -q 'pkg-config' "$script" ||
        { fail "the archive's README gives no commands that build the examples"; cat "$script"; return; }
    # As on a user's machine: pkg-config sees only what the commands set.
    if (cd "$kit" && unset PKG_CONFIG_LIBDIR PKG_CONFIG_SYSROOT_DIR &&
        PATH="$(dirname "$PKG_CONFIG"):$PATH" bash -euxo pipefail "$script") >"$WORK/kit-build.log" 2>&1; then
        pass "examples built in the unpacked archive by the commands of its README"
    else
        fail "the commands of the archive's README do not build the examples"; cat "$WORK/kit-build.log"; return
    fi
    local program
    for program in build-examples/bin/linked_caller.exe build-examples/bin/loaded_caller.exe \
        examples/linked_caller.exe examples/loaded_caller.exe; do
        [ -f "$kit/$program" ] || fail "the README's commands made no $program"
    done
    [ $failures = 0 ] || return
    wine_up || return
    run_exchange kit_cmake_linked_caller "$kit/build-examples/bin" ./linked_caller.exe "$LOOPBACK_PORT"
    run_exchange kit_cmake_loaded_caller "$kit/build-examples/bin" ./loaded_caller.exe "$LOOPBACK_PORT"
    run_exchange kit_pkgconfig_linked_caller "$kit/examples" ./linked_caller.exe "$LOOPBACK_PORT"
    run_exchange kit_pkgconfig_loaded_caller "$kit/examples" ./loaded_caller.exe "$LOOPBACK_PORT"
}

check_wrong_arch() {
    install_tree || return
    if configure_examples "$OTHER_TOOLCHAIN" "$WORK/configure.log"; then
        fail "a consumer of the other architecture found the package"; return
    fi
    # find_package names the package it refused and why: its pointer size.
    if grep -q 'compatible with requested version' "$WORK/configure.log" &&
        grep -Eq "SevrinportConfig.cmake, version: [0-9.]+ \(${POINTER_BITS}bit\)" "$WORK/configure.log"; then
        pass "a consumer of the other architecture is refused: the ${POINTER_BITS}-bit package"
    else
        fail "no clear refusal"; cat "$WORK/configure.log"
    fi
}

# shellcheck source=symbols.sh
source "$HERE/symbols.sh"
# shellcheck source=msvc_abi.sh
source "$HERE/msvc_abi.sh"
# shellcheck source=node.sh
source "$HERE/node.sh"

trap finish EXIT
case "$check" in
    examples) check_examples ;;
    archive) check_archive ;;
    wrong_arch) check_wrong_arch ;;
    symbols) check_symbols ;;
    msvc_abi) check_msvc_abi ;;
    node) check_node ;;
    node_replay) check_node_replay ;;
    *) fail "unknown check $check" ;;
esac
[ $failures = 0 ]
