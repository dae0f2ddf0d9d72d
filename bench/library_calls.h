// The eight exports, found by name in a library loaded at run time, as a
// caller of the library finds them.
#ifndef SEVRINPORT_BENCH_LIBRARY_CALLS_H
#define SEVRINPORT_BENCH_LIBRARY_CALLS_H

#include "sevrinport.h"

#include <windows.h>

struct LibraryCalls {
    HMODULE module;
    int32_t(__cdecl *openComm)(OpenCommParams *);
    int32_t(__cdecl *closeComm)(CloseCommParams *);
    int32_t(__cdecl *setCommState)(CommStateParams *);
    int32_t(__cdecl *writeBuff)(const char *);
    int32_t(__cdecl *writeComm)(CommIoParams *);
    int32_t(__cdecl *readComm)(CommIoParams *);
    int32_t(__cdecl *readBuff)(char *);
    int32_t(__cdecl *getCommError)(CommErrorParams *);
};

// False, with a line on stderr, when the library or one of its names is missing.
bool LoadLibraryCalls(const char *path, LibraryCalls *calls);

#endif
