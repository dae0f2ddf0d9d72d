# shellcheck shell=bash
# Sourced by package_test.sh: the shipped images are stripped, and the DLL's
# symbol file is the one for these very bytes.

section_names() { "$OBJDUMP" -h "$1" | awk '$1 ~ /^[0-9]+$/ { print $2 }'; }

# build_id FILE: the CodeView signature that --build-id wrote, which a crash
# dump records for the module.
build_id() { "$OBJDUMP" -p "$1" | sed -n 's/.*format RSDS signature \([0-9a-f]*\) age.*/\1/p'; }

link_time() { "$OBJDUMP" -p "$1" | sed -n 's/^Time\/Date[[:space:]]*//p' | head -n 1; }

# crc32 FILE, as .gnu_debuglink holds it: gzip's trailer carries the CRC-32
# of its input (little-endian, as the section stores it).
crc32() { gzip -c "$1" | tail -c 8 | head -c 4 | od -An -tx4 | tr -d ' \n'; }

# check_shipped_images TREE WHAT: bin/ of TREE as a caller gets it.
check_shipped_images() {
    local tree=$1 what=$2 dll="$1/bin/Sevrinport.dll" symbols="$1/bin/Sevrinport.dll.debug" image
    local debug_sections
    for image in "$dll" "$tree/bin/portcheck.exe"; do
        debug_sections=$(section_names "$image" | grep '^\.debug' | tr '\n' ' ')
        if [ -n "$debug_sections" ]; then
            fail "$what $(basename "$image") carries debug sections: $debug_sections"
        else
            pass "$what $(basename "$image") has no debug sections"
        fi
    done

    # .gnu_debuglink: the file name, a zero byte, padding to 4, the CRC-32.
    local link="$WORK/debuglink.$what"
    if ! "$OBJCOPY" --dump-section ".gnu_debuglink=$link" "$dll" "$WORK/scratch.$what" 2>/dev/null; then
        fail "$what DLL has no .gnu_debuglink section"
        return
    fi
    local name stored
    name=$(tr '\0' '\n' <"$link" | head -n 1)
    stored=$(tail -c 4 "$link" | od -An -tx4 | tr -d ' \n')
    [ "$name" = Sevrinport.dll.debug ] && pass "$what DLL's debug link names $name" ||
        fail "$what DLL's debug link names '$name'"
    if [ ! -f "$symbols" ]; then
        fail "no Sevrinport.dll.debug beside the $what DLL"
        return
    fi
    [ "$stored" = "$(crc32 "$symbols")" ] && pass "$what debug link's CRC-32 $stored is the symbol file's" ||
        fail "$what debug link's CRC-32 $stored is not the symbol file's ($(crc32 "$symbols"))"
    local id
    id=$(build_id "$dll")
    [ -n "$id" ] && [ "$id" = "$(build_id "$symbols")" ] && pass "$what DLL and symbol file share build id $id" ||
        fail "$what build ids differ: DLL '$id', symbol file '$(build_id "$symbols")'"
    # The library's own code is described, not only the runtime linked in.
    "$OBJDUMP" --dwarf=info "$symbols" >"$WORK/dwarf.$what" 2>/dev/null
    grep -q 'DW_AT_name.*[ /]src/port/data_transfer\.cpp' "$WORK/dwarf.$what" &&
        pass "$what symbol file describes the library's sources" ||
        fail "$what symbol file has no DWARF for src/port/data_transfer.cpp"

    # A debugger that reads it, given the stripped DLL alone, finds the file
    # by the debug link and the export's source line in it.
    if (cd "$tree/bin" && "$GDB" -batch -nx -ex 'info line WriteComm32' Sevrinport.dll) >"$WORK/gdb.$what" 2>&1 &&
        grep -q '^Line [0-9]* of "\./src/port/data_transfer\.cpp"' "$WORK/gdb.$what"; then
        pass "GDB, given the $what DLL, reads $(cut -d' ' -f1-4 "$WORK/gdb.$what" | head -n 1)"
    else
        fail "GDB finds no source line for WriteComm32 in the $what DLL"; cat "$WORK/gdb.$what"
    fi

    # Stripping took only symbols: the rest is this build's, byte for byte
    # (both stripped again here with one time stamp, which objcopy writes),
    # and the DLL keeps its link time, by which a crash dump names it.
    SOURCE_DATE_EPOCH=0 "$OBJCOPY" --strip-all --remove-section=.gnu_debuglink "$dll" "$WORK/shipped.$what"
    SOURCE_DATE_EPOCH=0 "$OBJCOPY" --strip-all "$DLL" "$WORK/built.$what"
    cmp -s "$WORK/shipped.$what" "$WORK/built.$what" && pass "$what DLL is this build's, stripped" ||
        fail "$what DLL is not $DLL stripped"
    local stamp
    stamp=$(link_time "$DLL")
    [ "$(link_time "$dll")" = "$stamp" ] && [ "$(link_time "$symbols")" = "$stamp" ] &&
        pass "$what DLL and symbol file keep the link time $stamp" ||
        fail "$what time stamps: DLL '$(link_time "$dll")', symbols '$(link_time "$symbols")', built '$stamp'"
}

check_symbols() {
    install_tree || return
    check_shipped_images "$WORK/prefix" installed
}
