// The library's own module, as the loader handed it to DllMain (which sets
// it, in ../dll/dll_main.cpp, before anything else runs): what finds the
// files that sit beside the DLL.
#ifndef SEVRINPORT_FRAME_LIBRARY_MODULE_H
#define SEVRINPORT_FRAME_LIBRARY_MODULE_H

#include <windows.h>

extern HINSTANCE g_libraryModule;

#endif
