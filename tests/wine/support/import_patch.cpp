#include "support/import_patch.h"

template <typename T> static T *At(HMODULE module, DWORD rva) {
    return reinterpret_cast<T *>(reinterpret_cast<BYTE *>(module) + rva);
}

void *PatchImport(HMODULE module, const char *function, void *replacement) {
    if (module == NULL) return NULL;
    IMAGE_DOS_HEADER *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(module);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return NULL;
    IMAGE_NT_HEADERS *nt = At<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return NULL;

    for (IMAGE_IMPORT_DESCRIPTOR *desc = At<IMAGE_IMPORT_DESCRIPTOR>(module, dir.VirtualAddress); desc->Name != 0;
         ++desc) {
        // The names come from the lookup table; the loader has already
        // overwritten the address table with the resolved addresses.
        DWORD lookupRva = desc->OriginalFirstThunk != 0 ? desc->OriginalFirstThunk : desc->FirstThunk;
        IMAGE_THUNK_DATA *lookup = At<IMAGE_THUNK_DATA>(module, lookupRva);
        IMAGE_THUNK_DATA *address = At<IMAGE_THUNK_DATA>(module, desc->FirstThunk);
        for (; lookup->u1.AddressOfData != 0; ++lookup, ++address) {
            if (IMAGE_SNAP_BY_ORDINAL(lookup->u1.Ordinal)) continue;
            IMAGE_IMPORT_BY_NAME *byName =
                At<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(lookup->u1.AddressOfData));
            if (lstrcmpA(reinterpret_cast<const char *>(byName->Name), function) != 0) continue;

            void *original = reinterpret_cast<void *>(address->u1.Function);
            DWORD oldProtect = 0;
            if (!VirtualProtect(&address->u1.Function, sizeof address->u1.Function, PAGE_READWRITE, &oldProtect))
                return NULL;
            address->u1.Function = reinterpret_cast<ULONG_PTR>(replacement);
            VirtualProtect(&address->u1.Function, sizeof address->u1.Function, oldProtect, &oldProtect);
            FlushInstructionCache(GetCurrentProcess(), NULL, 0);
            return original;
        }
    }
    return NULL;
}
