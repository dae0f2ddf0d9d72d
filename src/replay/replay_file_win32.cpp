// The recording through the platform's file calls. Each read names its
// offset, so the replay's several readers of one file share one handle.
#include "replay_file.h"

#include "../files/wide_path.h"

#include <windows.h>

// Opened for overlapped reading: a port, a pipe or a FIFO then neither
// holds the open nor the type query on its far end, and a synchronous
// handle's own lock is never waited on. Anything but a file is refused
// before a byte is read: a read is what would wait on a silent far end.
uint32_t ReplayFileOpen(const char *path, ReplayFile *file) {
    wchar_t wide[kWidePathSize];
    if (!WidePathOf(path, wide, kWidePathSize)) return ERROR_INVALID_NAME;
    const HANDLE h = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, NULL);
    if (h == INVALID_HANDLE_VALUE) return GetLastError();
    if (GetFileType(h) != FILE_TYPE_DISK) {
        CloseHandle(h);
        return kErrorNotAFile;
    }
    *file = h;
    return 0;
}

// The offset in OVERLAPPED places the read; with one read at a time on the
// handle (the replay's reads are made under its port's lock, the checker's
// one by one), the handle itself signals its end.
uint32_t ReplayFileRead(ReplayFile file, uint64_t offset, void *bytes, uint32_t size, uint32_t *got) {
    OVERLAPPED at;
    ZeroMemory(&at, sizeof at);
    at.Offset = static_cast<DWORD>(offset);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD n = 0;
    BOOL ok = ReadFile(file, bytes, size, &n, &at);
    if (!ok && GetLastError() == ERROR_IO_PENDING) ok = GetOverlappedResult(file, &at, &n, TRUE);
    *got = n;
    if (ok) return 0;
    const DWORD error = GetLastError();
    return error == ERROR_HANDLE_EOF ? 0 : error;
}

void ReplayFileClose(ReplayFile file) { CloseHandle(file); }
