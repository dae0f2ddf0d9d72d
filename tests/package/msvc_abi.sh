# shellcheck shell=bash
# Sourced by package_test.sh: lib/Sevrinport.lib as an MSVC-ABI program
# uses it, with no Microsoft SDK: clang compiles for *-pc-windows-msvc,
# lld-link links against the import library and MinGW's kernel32.

SEVRINPORT_CALLS="CloseComm32 GetCommError32 OpenComm32 ReadBuff32 ReadComm32 SetCommState32 WriteBuff32 WriteComm32"

# msvc_abi_target: the clang triple, the lld-link machine and how a C name
# reads in an object: x86 prefixes cdecl names with an underscore.
msvc_abi_target() {
    if [ "$ARCH" = win64 ]; then
        MSVC_TRIPLE=x86_64-pc-windows-msvc MSVC_MACHINE=x64 C_PREFIX='' LINK_EXTRA=()
    else
        # MinGW's kernel32 objects carry no safe exception handler table.
        MSVC_TRIPLE=i686-pc-windows-msvc MSVC_MACHINE=x86 C_PREFIX=_ LINK_EXTRA=(/safeseh:no)
    fi
}

# import_library_names LIB: each import's "symbol name-type" in LIB.
import_library_names() {
    "$LLVM_READOBJ" "$1" | awk '/^Name type:/ { type = $3 } /^Symbol: / && $2 !~ /^__imp_/ { print $2, type }' | sort -u
}

check_msvc_abi() {
    install_tree || return
    msvc_abi_target
    local lib="$WORK/prefix/lib/Sevrinport.lib" name call missing=0 defined
    [ -f "$lib" ] || { fail "no lib/Sevrinport.lib installed"; return; }
    # The names an MSVC object references, each with its __imp_ pointer.
    defined=$("$LLVM_NM" "$lib" | awk '$2 == "T" { print $3 }')
    for name in "$C_PREFIX" "__imp_$C_PREFIX"; do
        for call in $SEVRINPORT_CALLS; do
            grep -qx -- "$name$call" <<<"$defined" || { fail "Sevrinport.lib defines no $name$call"; missing=1; }
        done
    done
    [ $missing = 0 ] && pass "Sevrinport.lib defines ${C_PREFIX}OpenComm32 and the seven others, with __imp_ pointers"
    # By name, not ordinal; on x86 the name imported is the symbol without its
    # underscore (noprefix), which is the export's name.
    local wanted_type=name
    [ "$ARCH" = win32 ] && wanted_type=noprefix
    local wanted
    wanted=$(for name in $SEVRINPORT_CALLS; do echo "$C_PREFIX$name $wanted_type"; done | sort)
    [ "$(import_library_names "$lib")" = "$wanted" ] &&
        pass "each of the eight is imported by name (name type: $wanted_type)" ||
        fail "import name types: $(import_library_names "$lib" | tr '\n' ',')"

    local out="$WORK/msvc"
    mkdir -p "$out"
    if "$CLANG" --target="$MSVC_TRIPLE" -O2 -ffreestanding -fno-builtin -std=c99 -Wall -Wextra -Wpedantic -Werror \
        -DLOOPBACK_PORT="$LOOPBACK_PORT" -I"$WORK/prefix/include" -c "$HERE/msvc_abi_caller.c" \
        -o "$out/msvc_abi_caller.obj" >"$WORK/msvc.log" 2>&1 &&
        "$LLD_LINK" /nologo /subsystem:console /entry:CallerMain /nodefaultlib "${LINK_EXTRA[@]}" \
            /machine:"$MSVC_MACHINE" /out:"$out/msvc_abi_caller.exe" "$out/msvc_abi_caller.obj" "$lib" \
            "/usr/$MINGW_TRIPLE/lib/libkernel32.a" >>"$WORK/msvc.log" 2>&1; then
        pass "MSVC-ABI caller compiled for $MSVC_TRIPLE and linked by lld-link against Sevrinport.lib"
    else
        fail "MSVC-ABI caller does not build"; cat "$WORK/msvc.log"; return
    fi
    # What the compiler made of the header's declarations: cdecl names as
    # the MSVC ABI spells them, which the import library must define.
    local referenced
    referenced=$("$LLVM_NM" "$out/msvc_abi_caller.obj" | awk '$1 == "U" && $2 !~ /^__imp_/ { print $2 }' | sort | tr '\n' ' ')
    [ "$referenced" = "$(for call in $SEVRINPORT_CALLS; do printf '%s ' "$C_PREFIX$call"; done)" ] &&
        pass "the caller's object references ${C_PREFIX}OpenComm32 and the seven others" ||
        fail "the caller's object references: '$referenced'"
    local imported
    imported=$("$LLVM_READOBJ" --coff-imports "$out/msvc_abi_caller.exe" |
        awk '/Name: / { dll = $2 } dll == "Sevrinport.dll" && /Symbol: / { print $2 }' | sort | tr '\n' ' ')
    [ "$imported" = "$SEVRINPORT_CALLS " ] && pass "the caller imports the eight calls from Sevrinport.dll by name" ||
        fail "the caller imports from Sevrinport.dll: '$imported'"
    cp "$WORK/prefix/bin/Sevrinport.dll" "$out/"
    wine_up || return
    run_exchange msvc_abi_caller "$out" ./msvc_abi_caller.exe
}
