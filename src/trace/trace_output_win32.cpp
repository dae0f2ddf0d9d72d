// The trace file through the platform's file calls: opened for appending,
// shared for reading, writing and renaming. Every write takes a lock on one
// byte far past the end of any trace, which every process tracing to the
// file takes too: appends from two processes then never interleave, even
// where the file system would not keep them apart by itself (Wine does
// not), and a reader of the lines is never held up.
#include "trace_output.h"

#include "../files/wide_path.h"

#include <windows.h>

static HANDLE g_traceFile = INVALID_HANDLE_VALUE;

bool TraceFileOpen(const char *path) {
    wchar_t wide[kWidePathSize];
    if (!WidePathOf(path, wide, kWidePathSize)) {
        SetLastError(ERROR_INVALID_NAME);
        return false;
    }
    // Read access as well: a file lock asks for it.
    g_traceFile =
        CreateFileW(wide, GENERIC_READ | FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    return g_traceFile != INVALID_HANDLE_VALUE;
}

void TraceFileClose() {
    if (g_traceFile != INVALID_HANDLE_VALUE) CloseHandle(g_traceFile);
    g_traceFile = INVALID_HANDLE_VALUE;
}

// GetFileSize rather than GetFileSizeEx, which the oldest Windows the DLL
// loads on does not have.
uint64_t TraceFileSize() {
    if (g_traceFile == INVALID_HANDLE_VALUE) return 0;
    DWORD high = 0;
    const DWORD low = GetFileSize(g_traceFile, &high);
    if (low == INVALID_FILE_SIZE && GetLastError() != NO_ERROR) return 0;
    return static_cast<uint64_t>(high) << 32 | low;
}

// WriteFile hands the bytes to the system before it returns: a crash of
// the application afterwards loses none of them.
bool TraceFileAppend(const char *text, size_t length) {
    if (g_traceFile == INVALID_HANDLE_VALUE) return false;
    OVERLAPPED lockAt;
    ZeroMemory(&lockAt, sizeof lockAt);
    lockAt.OffsetHigh = 0x7fffffff;
    const bool locked = LockFileEx(g_traceFile, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &lockAt) != 0;
    SetFilePointer(g_traceFile, 0, NULL, FILE_END);
    DWORD written = 0;
    const bool whole = WriteFile(g_traceFile, text, static_cast<DWORD>(length), &written, NULL) && written == length;
    if (locked) UnlockFileEx(g_traceFile, 0, 1, 0, &lockAt);
    return whole;
}

bool TraceFileReplace(const char *from, const char *to) {
    wchar_t wideFrom[kWidePathSize];
    wchar_t wideTo[kWidePathSize];
    return WidePathOf(from, wideFrom, kWidePathSize) && WidePathOf(to, wideTo, kWidePathSize) &&
           MoveFileExW(wideFrom, wideTo, MOVEFILE_REPLACE_EXISTING) != 0;
}

void TraceDebuggerLine(const char *line) { OutputDebugStringA(line); }
