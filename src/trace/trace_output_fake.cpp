#include "trace_output_fake.h"
#include "trace_output.h"

#include "../thread/last_error.h"

#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// Like the platform's file calls, every operation leaves a last error of
// its own behind: the trace must keep the caller's around them.
const uint32_t kTraceOutputLastError = 0x7ace;

static int g_traceFile = -1;
static bool g_diskFull = false;
static char g_debugger[65536];
static size_t g_debuggerLength = 0;

const char *FakeDebuggerOutput() { return g_debugger; }

void FakeTraceOutputReset() {
    TraceFileClose();
    g_diskFull = false;
    g_debugger[0] = '\0';
    g_debuggerLength = 0;
}

void FakeTraceDiskFull(bool full) { g_diskFull = full; }

bool TraceFileOpen(const char *path) {
    SetThreadLastError(kTraceOutputLastError);
    g_traceFile = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR | S_IRGRP | S_IROTH);
    return g_traceFile != -1;
}

void TraceFileClose() {
    if (g_traceFile != -1) close(g_traceFile);
    g_traceFile = -1;
}

uint64_t TraceFileSize() {
    SetThreadLastError(kTraceOutputLastError);
    struct stat st;
    if (g_traceFile == -1 || fstat(g_traceFile, &st) != 0) return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool TraceFileAppend(const char *text, size_t length) {
    SetThreadLastError(kTraceOutputLastError);
    if (g_traceFile == -1 || g_diskFull) return false;
    return write(g_traceFile, text, length) == static_cast<ssize_t>(length);
}

bool TraceFileReplace(const char *from, const char *to) { return rename(from, to) == 0; }

void TraceDebuggerLine(const char *line) {
    SetThreadLastError(kTraceOutputLastError);
    const size_t length = strlen(line);
    if (g_debuggerLength + length + 1 > sizeof g_debugger) return;
    memcpy(g_debugger + g_debuggerLength, line, length + 1);
    g_debuggerLength += length;
}
