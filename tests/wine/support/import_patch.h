// Redirects one by-name import of a loaded module to another function by
// rewriting the module's import address table. The patch lives as long as
// the module stays loaded; a fresh load has its original imports again.
#ifndef SEVRINPORT_WINE_SUPPORT_IMPORT_PATCH_H
#define SEVRINPORT_WINE_SUPPORT_IMPORT_PATCH_H

#include <windows.h>

// Returns the address the module imported before, or NULL when the module
// does not import the function by that name (nothing is changed then).
void *PatchImport(HMODULE module, const char *function, void *replacement);

#endif
