// The library needs no start-up or tear-down of its own: the port context
// is static data with its initial values, and an open port is deliberately
// left open at unload. Only the module is kept, to find the files beside it.
#include "library_module.h"

HINSTANCE g_libraryModule = NULL;

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) g_libraryModule = module;
    return TRUE;
}
