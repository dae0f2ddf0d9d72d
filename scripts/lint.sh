#!/usr/bin/env bash
# Code hygiene: every C and C++ file follows .clang-format, the view's
# scripts parse, every relative
# link of the Markdown pages resolves, ./dev's help builds nothing, and the
# library's own sources (those its builds compile, read from their compile
# commands) pass cppcheck and clang-tidy (.clang-tidy) without a finding.
# Exits nonzero after listing every finding.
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

# The view's page script and the browser tests' client: each parses, in
# strict mode, as the browser and Node will read it.
mapfile -t scripts < <(git ls-files --cached --others --exclude-standard -- 'tools/portcheck/view_page/*.js' 'tests/browser/*.js' 2>/dev/null)
say "node --check: ${#scripts[@]} scripts"
for f in "${scripts[@]}"; do
    [ -f "$f" ] && ! node --check "$f" && failed=1
done

say "links: every relative link of the Markdown pages"
perl "$ROOT/scripts/check-links.pl" || failed=1
say "dev: help answers at once"
bash "$ROOT/scripts/check-dev-help.sh" || failed=1

# The library's sources are the ones its build compiles, as the compile
# commands of the native and the two Windows presets list them: a source
# added or moved is linted without this file changing. Configuring writes
# them and builds nothing.
compiled_sources() {
    local preset=$1
    if ! cmake --preset "$preset" >"$ROOT/build/lint-$preset.log" 2>&1; then
        cat "$ROOT/build/lint-$preset.log" >&2
        say "cmake --preset $preset failed: no compile commands to lint by"
        return 1
    fi
    perl -MJSON::PP -e '
        my ($db, $root) = @ARGV;
        open(my $in, "<", $db) or die "lint: cannot read $db\n";
        my %seen;
        for my $entry (@{ JSON::PP->new->decode(do { local $/; <$in> }) }) {
            my $file = $entry->{file};
            $file = "$entry->{directory}/$file" unless $file =~ m{^/};
            print "$1\n" if $file =~ m{^\Q$root\E/(src/.*)$} && !$seen{$1}++;
        }' "$ROOT/build/$preset/compile_commands.json" "$ROOT" | sort
}
mkdir -p "$ROOT/build"
mapfile -t portable < <(compiled_sources native) && [ ${#portable[@]} != 0 ] || failed=1
mapfile -t win32_all < <(compiled_sources win32) && [ ${#win32_all[@]} != 0 ] || failed=1
mapfile -t win64_all < <(compiled_sources win64) && [ ${#win64_all[@]} != 0 ] || failed=1
# What only the DLL compiles: the Win32 side of each seam and the frame.
mapfile -t win32 < <(comm -13 <(printf '%s\n' "${portable[@]}") <(printf '%s\n' "${win32_all[@]}"))
mapfile -t win64 < <(comm -13 <(printf '%s\n' "${portable[@]}") <(printf '%s\n' "${win64_all[@]}"))

# A source of the library that no build compiles is dead, or lost in a move.
for f in $(git ls-files --cached --others --exclude-standard -- 'src/*.cpp' 2>/dev/null || find src -name '*.cpp'); do
    [ -f "$f" ] || continue
    if ! printf '%s\n' "${portable[@]}" "${win32_all[@]}" "${win64_all[@]}" | grep -qxF "$f"; then
        say "$f: compiled by no preset"
        failed=1
    fi
done

say "cppcheck: src/ include/"
if ! cppcheck --enable=warning,style,performance,portability --std=c++14 --language=c++ -I include -I src \
        --inline-suppr --quiet --error-exitcode=1 src/ include/; then
    failed=1
fi

say "clang-tidy: ${#portable[@]} portable and ${#win32[@]} Win32 sources, as each build compiles them"
# tidy PRESET TARGET FILES...: with the preset's own compile commands; GCC's
# warning options that clang lacks are no finding. One clang-tidy a file, a
# few at a time: clang-tidy 14 carries the analyzer's state from one file
# to the next, and then finds an unset va_list in a vsnprintf that has one.
tidy() {
    local preset=$1 target=$2
    shift 2
    [ $# != 0 ] || return 0
    printf '%s\n' "$@" | xargs -P 8 -I{} bash -c '
        out=$(clang-tidy --quiet -p "$1" --extra-arg=-Wno-unknown-warning-option ${2:+"--extra-arg=--target=$2"} "$3" 2>&1) && exit 0
        printf "%s\n" "$out" | grep -v "warnings\? generated" >&2
        exit 1' _ "$ROOT/build/$preset" "$target" {}
}
tidy native "" "${portable[@]}" || failed=1
# Against MinGW-w64's headers, as the DLL is built; clang is told the target
# that the cross compiler's name implies.
tidy win32 i686-w64-mingw32 "${win32[@]}" || failed=1
tidy win64 x86_64-w64-mingw32 "${win64[@]}" || failed=1

if [ $failed != 0 ]; then
    say "findings above"
    exit 1
fi
say "clean"
