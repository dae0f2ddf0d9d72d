// Records what the library hands the platform, call by call, then passes
// every call through to the real function unchanged, last error included.
// Installed on a loaded Sevrinport.dll through its import table.
#ifndef SEVRINPORT_WINE_SUPPORT_PLATFORM_SPY_H
#define SEVRINPORT_WINE_SUPPORT_PLATFORM_SPY_H

#include <windows.h>

#include <string>
#include <vector>

struct PlatformSpy {
    // Every spied call by name, in the order made.
    std::vector<std::string> calls;

    // CreateFileA
    int opens;
    std::string openName;
    DWORD openAccess, openShare, openDisposition, openFlags;
    bool openSecurity, openTemplate; // non-null arguments seen

    // BuildCommDCBA: the string and what the parse left, with its last error.
    int parses;
    std::string parseMode;
    DCB parsed;
    DWORD parseLastError;

    // SetCommState: the record exactly as it was handed over.
    int applies;
    HANDLE applyHandle;
    DCB applied;

    // WriteFile and ReadFile: where from or to, how much, and the outcome.
    int writes;
    HANDLE writeHandle;
    const void *writeBytes;
    DWORD writeCount;
    DWORD writeLastError;

    int reads;
    HANDLE readHandle;
    void *readBuffer;
    DWORD readCount;
    DWORD readLastError;

    // ClearCommError
    int lineQueries;
    HANDLE lineQueryHandle;
    DWORD lineQueryLastError;

    // CloseHandle
    int closes;
    HANDLE closeHandle;

    // CreateFileA of a Sevrinport.ini: the settings file opened (not counted
    // among the opens above).
    int settingsOpens;
};

// The records of the current load; cleared by InstallPlatformSpy.
PlatformSpy &Spy();

// Patches every function above in the module's imports; false if any of
// them is not imported by name.
bool InstallPlatformSpy(HMODULE module);

#endif
