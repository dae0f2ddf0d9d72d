// The DLL's entry point, above every other room: the loader's two moments
// reach the library here and nowhere else.
//
// The library needs no start-up or tear-down for its port: the port
// context is static data with its initial values, and an open port is
// deliberately left open at unload. The module is kept, to find the files
// beside it, and the trace, when asked for, starts and ends with the load.
#include "../frame/library_module.h"
#include "../trace/trace.h"

HINSTANCE g_libraryModule = NULL;

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        g_libraryModule = module;
        TraceStart();
    } else if (reason == DLL_PROCESS_DETACH) {
        // Not freed but ending with its process when `reserved` is set.
        TraceStop(reserved != NULL);
    }
    return TRUE;
}
