#include "winsupport/import_table.h"

namespace {

template <typename T> T *At(HMODULE module, DWORD rva) {
    return reinterpret_cast<T *>(reinterpret_cast<BYTE *>(module) + rva);
}

} // namespace

bool ForEachImport(HMODULE module, const std::function<bool(const ImportEntry &)> &visit) {
    if (module == NULL) return false;
    const IMAGE_DOS_HEADER *dos = reinterpret_cast<const IMAGE_DOS_HEADER *>(module);
    if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
    const IMAGE_NT_HEADERS *nt = At<IMAGE_NT_HEADERS>(module, static_cast<DWORD>(dos->e_lfanew));
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return false;

    for (const IMAGE_IMPORT_DESCRIPTOR *desc = At<IMAGE_IMPORT_DESCRIPTOR>(module, dir.VirtualAddress); desc->Name != 0;
         ++desc) {
        // The names are in the lookup table; the loader has overwritten the
        // address table with the resolved addresses.
        const IMAGE_THUNK_DATA *lookup =
            desc->OriginalFirstThunk != 0 ? At<IMAGE_THUNK_DATA>(module, desc->OriginalFirstThunk) : NULL;
        IMAGE_THUNK_DATA *address = At<IMAGE_THUNK_DATA>(module, desc->FirstThunk);
        for (; address->u1.Function != 0; ++address) {
            ImportEntry entry = {At<const char>(module, desc->Name), NULL, 0,
                                 reinterpret_cast<void **>(&address->u1.Function)};
            if (lookup != NULL) {
                if (IMAGE_SNAP_BY_ORDINAL(lookup->u1.Ordinal)) {
                    entry.ordinal = static_cast<WORD>(IMAGE_ORDINAL(lookup->u1.Ordinal));
                } else {
                    const IMAGE_IMPORT_BY_NAME *byName =
                        At<IMAGE_IMPORT_BY_NAME>(module, static_cast<DWORD>(lookup->u1.AddressOfData));
                    entry.function = reinterpret_cast<const char *>(byName->Name);
                }
                ++lookup;
            }
            if (!visit(entry)) return true;
        }
    }
    return true;
}

void *RepointImport(void **slot, void *target) {
    DWORD oldProtect = 0;
    if (!VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &oldProtect)) return NULL;
    void *original = *slot;
    *slot = target;
    VirtualProtect(slot, sizeof *slot, oldProtect, &oldProtect);
    return original;
}

void *PatchImport(HMODULE module, const char *function, void *replacement) {
    void *original = NULL;
    ForEachImport(module, [&](const ImportEntry &entry) {
        if (entry.function == NULL || lstrcmpA(entry.function, function) != 0) return true;
        original = RepointImport(entry.slot, replacement);
        return false;
    });
    return original;
}
