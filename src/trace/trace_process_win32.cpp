// The process, its threads and its clock as Win32 gives them.
#include "trace_process.h"

#include "../files/wide_path.h"
#include "../frame/library_module.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

uint64_t TraceClockMicroseconds() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER count;
    if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&count) || frequency.QuadPart <= 0) {
        return static_cast<uint64_t>(GetTickCount()) * 1000;
    }
    const uint64_t ticks = static_cast<uint64_t>(count.QuadPart);
    const uint64_t perSecond = static_cast<uint64_t>(frequency.QuadPart);
    // In two parts, so that months of uptime do not overflow.
    return ticks / perSecond * 1000000 + ticks % perSecond * 1000000 / perSecond;
}

void TraceLocalTime(char *text, size_t size) {
    SYSTEMTIME t;
    GetLocalTime(&t);
    (void)snprintf(text, size, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute,
                   t.wSecond, t.wMilliseconds);
}

uint32_t TraceThreadId() { return GetCurrentThreadId(); }

uint32_t TraceProcessId() { return GetCurrentProcessId(); }

void TraceImageName(char *name, size_t size) { ModulePathOf(NULL, name, size); }

void TraceLibraryPath(char *path, size_t size) { ModulePathOf(g_libraryModule, path, size); }

// Read wide, so that a path outside the ANSI code page comes through whole.
size_t TraceEnvironment(const char *name, char *value, size_t size) {
    wchar_t wideName[64];
    wchar_t wide[kWidePathSize];
    const bool named = WidePathOf(name, wideName, sizeof wideName / sizeof wideName[0]);
    const DWORD length = named ? GetEnvironmentVariableW(wideName, wide, kWidePathSize) : 0;
    if (length == 0 || length >= kWidePathSize || !Utf8PathOf(wide, value, size)) {
        value[0] = '\0';
        return 0;
    }
    return strlen(value);
}

bool TraceFullPath(const char *path, char *full, size_t size) { return FullPathOf(path, full, size); }

static DWORD g_callSlot = TLS_OUT_OF_INDEXES;
static CRITICAL_SECTION g_writerLock;

bool TraceThreadingOpen() {
    g_callSlot = TlsAlloc();
    if (g_callSlot == TLS_OUT_OF_INDEXES) return false;
    InitializeCriticalSection(&g_writerLock);
    return true;
}

void TraceThreadingClose() {
    if (g_callSlot == TLS_OUT_OF_INDEXES) return;
    TlsFree(g_callSlot);
    g_callSlot = TLS_OUT_OF_INDEXES;
    DeleteCriticalSection(&g_writerLock);
}

void *TraceThreadCall() { return TlsGetValue(g_callSlot); }

void TraceSetThreadCall(void *call) { TlsSetValue(g_callSlot, call); }

void TraceLock() { EnterCriticalSection(&g_writerLock); }

void TraceUnlock() { LeaveCriticalSection(&g_writerLock); }
