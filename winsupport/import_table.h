// A loaded module's import address table, read and rewritten in place: the
// way to watch, count or redirect the platform calls a DLL makes without
// touching the DLL. A rewritten entry lasts as long as the module stays
// loaded; a fresh load has its original imports again.
#ifndef SEVRINPORT_WINSUPPORT_IMPORT_TABLE_H
#define SEVRINPORT_WINSUPPORT_IMPORT_TABLE_H

#include <windows.h>

#include <functional>

struct ImportEntry {
    const char *library;  // the DLL it comes from, as the module names it
    const char *function; // NULL when imported by ordinal, or when the names are not kept
    WORD ordinal;         // for an import by ordinal, else 0
    void **slot;          // the table entry the loader filled with the address
};

// Calls visit for every import of the module, in table order, until visit
// returns false. False when the module has no import table.
bool ForEachImport(HMODULE module, const std::function<bool(const ImportEntry &)> &visit);

// Points one table entry at target; returns where it pointed before, or
// NULL (and nothing changed) when its page cannot be made writable.
void *RepointImport(void **slot, void *target);

// Redirects the module's by-name import of function to replacement; returns
// the address it imported before, or NULL when the module does not import
// the function by that name (nothing is changed then).
void *PatchImport(HMODULE module, const char *function, void *replacement);

#endif
