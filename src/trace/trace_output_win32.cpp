// The trace file through the platform's file calls. Opened for appending
// only, so that every write lands whole at the end of the file, whoever
// else writes to it; shared for reading, writing and renaming.
#include "trace_output.h"

#include <windows.h>

static HANDLE g_traceFile = INVALID_HANDLE_VALUE;

bool TraceFileOpen(const char *path) {
    g_traceFile = CreateFileA(path, FILE_APPEND_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, NULL);
    return g_traceFile != INVALID_HANDLE_VALUE;
}

void TraceFileClose() {
    if (g_traceFile != INVALID_HANDLE_VALUE) CloseHandle(g_traceFile);
    g_traceFile = INVALID_HANDLE_VALUE;
}

uint64_t TraceFileSize() {
    LARGE_INTEGER size;
    if (g_traceFile == INVALID_HANDLE_VALUE || !GetFileSizeEx(g_traceFile, &size)) return 0;
    return static_cast<uint64_t>(size.QuadPart);
}

// WriteFile hands the bytes to the system before it returns: a crash of
// the application afterwards loses none of them.
bool TraceFileAppend(const char *text, size_t length) {
    if (g_traceFile == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    return WriteFile(g_traceFile, text, static_cast<DWORD>(length), &written, NULL) && written == length;
}

bool TraceFileReplace(const char *from, const char *to) {
    return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING) != 0;
}

void TraceDebuggerLine(const char *line) { OutputDebugStringA(line); }
