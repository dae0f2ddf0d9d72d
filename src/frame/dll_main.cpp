// The library needs no start-up or tear-down of its own: the port context
// is static data with its initial values, and an open port is deliberately
// left open at unload.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
