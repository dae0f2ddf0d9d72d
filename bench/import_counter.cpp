#include "import_counter.h"

#include <stdio.h>
#include <string.h>

namespace {

const int kMaxImports = 256;

#pragma pack(push, 1)
// inc dword [counter]; jmp dword [target]
struct CountingStub {
    unsigned char incOpcode[2];
    volatile unsigned long *counter;
    unsigned char jmpOpcode[2];
    void **target;
};
#pragma pack(pop)

struct PatchedEntry {
    void **slot;    // the import table entry
    void *original; // where it pointed before
};

ImportCount g_counts[kMaxImports];
PatchedEntry g_entries[kMaxImports];
int g_size = 0;
CountingStub *g_stubs = NULL;
bool g_installed = false;

void WriteSlot(void **slot, void *value) {
    DWORD old = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &old);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, old, &old);
}

} // namespace

bool ImportCounterInstall(HMODULE module) {
    if (g_installed) return true;
    unsigned char *base = reinterpret_cast<unsigned char *>(module);
    IMAGE_DOS_HEADER *dos = reinterpret_cast<IMAGE_DOS_HEADER *>(base);
    IMAGE_NT_HEADERS *nt = reinterpret_cast<IMAGE_NT_HEADERS *>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY &dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (dir.VirtualAddress == 0) return false;
    if (g_stubs == NULL) {
        g_stubs = static_cast<CountingStub *>(
            VirtualAlloc(NULL, sizeof(CountingStub) * kMaxImports, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
        if (g_stubs == NULL) return false;
    }

    g_size = 0;
    IMAGE_IMPORT_DESCRIPTOR *desc = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR *>(base + dir.VirtualAddress);
    for (; desc->Name != 0; ++desc) {
        const char *dll = reinterpret_cast<const char *>(base + desc->Name);
        IMAGE_THUNK_DATA *names = reinterpret_cast<IMAGE_THUNK_DATA *>(base + desc->OriginalFirstThunk);
        IMAGE_THUNK_DATA *slots = reinterpret_cast<IMAGE_THUNK_DATA *>(base + desc->FirstThunk);
        for (; slots->u1.Function != 0 && g_size < kMaxImports; ++slots, ++names) {
            ImportCount &count = g_counts[g_size];
            if (desc->OriginalFirstThunk != 0 && !IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) {
                const IMAGE_IMPORT_BY_NAME *byName =
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME *>(base + names->u1.AddressOfData);
                _snprintf(count.name, sizeof count.name, "%s!%s", dll, reinterpret_cast<const char *>(byName->Name));
            } else {
                _snprintf(count.name, sizeof count.name, "%s!#%d", dll, g_size);
            }
            count.name[sizeof count.name - 1] = '\0';
            count.calls = 0;

            PatchedEntry &entry = g_entries[g_size];
            entry.slot = reinterpret_cast<void **>(&slots->u1.Function);
            entry.original = *entry.slot;

            CountingStub &stub = g_stubs[g_size];
            stub.incOpcode[0] = 0xFF;
            stub.incOpcode[1] = 0x05;
            stub.counter = &count.calls;
            stub.jmpOpcode[0] = 0xFF;
            stub.jmpOpcode[1] = 0x25;
            stub.target = &entry.original;
            ++g_size;
        }
    }
    FlushInstructionCache(GetCurrentProcess(), g_stubs, sizeof(CountingStub) * kMaxImports);
    for (int i = 0; i < g_size; ++i) WriteSlot(g_entries[i].slot, &g_stubs[i]);
    g_installed = true;
    return true;
}

void ImportCounterRemove() {
    if (!g_installed) return;
    for (int i = 0; i < g_size; ++i) WriteSlot(g_entries[i].slot, g_entries[i].original);
    g_installed = false;
}

void ImportCounterClear() {
    for (int i = 0; i < g_size; ++i) g_counts[i].calls = 0;
}

int ImportCounterSize() { return g_size; }

const ImportCount &ImportCounterAt(int index) { return g_counts[index]; }
