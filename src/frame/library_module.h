// The library's own module, as the loader handed it to DllMain: what finds
// the files that sit beside the DLL.
#ifndef SEVRINPORT_FRAME_LIBRARY_MODULE_H
#define SEVRINPORT_FRAME_LIBRARY_MODULE_H

#include <windows.h>

extern HINSTANCE g_libraryModule;

#endif
