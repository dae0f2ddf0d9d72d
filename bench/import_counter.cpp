#include "import_counter.h"

#include "winsupport/import_table.h"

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

} // namespace

bool ImportCounterInstall(HMODULE module) {
    if (g_installed) return true;
    if (g_stubs == NULL) {
        g_stubs = static_cast<CountingStub *>(
            VirtualAlloc(NULL, sizeof(CountingStub) * kMaxImports, MEM_COMMIT | MEM_RESERVE, PAGE_EXECUTE_READWRITE));
        if (g_stubs == NULL) return false;
    }

    g_size = 0;
    const bool read = ForEachImport(module, [](const ImportEntry &import) {
        ImportCount &count = g_counts[g_size];
        if (import.function != NULL)
            _snprintf(count.name, sizeof count.name, "%s!%s", import.library, import.function);
        else
            _snprintf(count.name, sizeof count.name, "%s!#%u", import.library, import.ordinal);
        count.name[sizeof count.name - 1] = '\0';
        count.calls = 0;

        PatchedEntry &entry = g_entries[g_size];
        entry.slot = import.slot;
        entry.original = *import.slot;

        CountingStub &stub = g_stubs[g_size];
        stub.incOpcode[0] = 0xFF;
        stub.incOpcode[1] = 0x05;
        stub.counter = &count.calls;
        stub.jmpOpcode[0] = 0xFF;
        stub.jmpOpcode[1] = 0x25;
        stub.target = &entry.original;
        return ++g_size < kMaxImports;
    });
    if (!read) return false;
    FlushInstructionCache(GetCurrentProcess(), g_stubs, sizeof(CountingStub) * kMaxImports);
    for (int i = 0; i < g_size; ++i) RepointImport(g_entries[i].slot, &g_stubs[i]);
    g_installed = true;
    return true;
}

void ImportCounterRemove() {
    if (!g_installed) return;
    for (int i = 0; i < g_size; ++i) RepointImport(g_entries[i].slot, g_entries[i].original);
    g_installed = false;
}

void ImportCounterClear() {
    for (int i = 0; i < g_size; ++i) g_counts[i].calls = 0;
}

int ImportCounterSize() { return g_size; }

const ImportCount &ImportCounterAt(int index) { return g_counts[index]; }
