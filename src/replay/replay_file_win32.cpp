// The recording through the platform's file calls. Each read names its
// offset, so the replay's several readers of one file share one handle.
#include "replay_file.h"

#include <windows.h>

uint32_t ReplayFileOpen(const char *path, ReplayFile *file) {
    const HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    *file = h;
    return 0;
}

// On a handle opened for synchronous reading, the offset in OVERLAPPED
// places the read and the call still waits for it.
uint32_t ReplayFileRead(ReplayFile file, uint64_t offset, void *bytes, uint32_t size, uint32_t *got) {
    OVERLAPPED at;
    ZeroMemory(&at, sizeof at);
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    const BOOL ok = ReadFile(file, bytes, size, &n, &at);
    *got = n;
    if (ok) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_HANDLE_EOF ? 0 : error;
}

void ReplayFileClose(ReplayFile file) { CloseHandle(file); }
