// Counts the calls a loaded module makes through its import table: every
// entry is pointed at a small stub that adds one to a counter and jumps on
// to the real function. The stubs are 32-bit x86 code; the table itself is
// walked and rewritten by winsupport's import table. Installed only around the counting passes, never
// while calls are timed.
#ifndef SEVRINPORT_BENCH_IMPORT_COUNTER_H
#define SEVRINPORT_BENCH_IMPORT_COUNTER_H

#include <windows.h>

struct ImportCount {
    char name[96]; // "KERNEL32.dll!WriteFile"
    unsigned long calls;
};

// Patches every import of module; false if its import table is unreadable.
bool ImportCounterInstall(HMODULE module);
// Puts the original addresses back; the counts stay readable.
void ImportCounterRemove();
void ImportCounterClear();
int ImportCounterSize();
const ImportCount &ImportCounterAt(int index);

#endif
