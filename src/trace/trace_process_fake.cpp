#include "trace_process_fake.h"
#include "trace_process.h"

#include "../text/c_string.h"
#include "../thread/last_error.h"

#include <limits.h>
#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

FakeProcess g_fakeProcess;

void FakeProcessReset() {
    memset(&g_fakeProcess, 0, sizeof g_fakeProcess);
    g_fakeProcess.clock = 5000000;
    g_fakeProcess.threadId = 7;
    g_fakeProcess.processId = 4242;
    CopyBounded(g_fakeProcess.image, "C:\\plant\\line3.exe", sizeof g_fakeProcess.image);
    CopyBounded(g_fakeProcess.localTime, "2026-12-23 01:40:12.345", sizeof g_fakeProcess.localTime);
}

static FakeVariable *FindVariable(const char *name) {
    for (FakeVariable &v : g_fakeProcess.variables)
        if (v.name[0] != '\0' && strcmp(v.name, name) == 0) return &v;
    return NULL;
}

void FakeEnvironmentSet(const char *name, const char *value) {
    FakeVariable *v = FindVariable(name);
    if (value == NULL) {
        if (v != NULL) v->name[0] = '\0';
        return;
    }
    for (int i = 0; v == NULL && i < kMaxFakeVariables; ++i)
        if (g_fakeProcess.variables[i].name[0] == '\0') v = &g_fakeProcess.variables[i];
    if (v == NULL) return;
    CopyBounded(v->name, name, sizeof v->name);
    CopyBounded(v->value, value, sizeof v->value);
}

// Like the platform's, the clock and the thread slot leave a last error of
// their own behind.
const uint32_t kTraceProcessLastError = 0x7acf;

uint64_t TraceClockMicroseconds() {
    SetThreadLastError(kTraceProcessLastError);
    const uint64_t now = g_fakeProcess.clock;
    g_fakeProcess.clock += g_fakeProcess.clockStep;
    return now;
}

void TraceLocalTime(char *text, size_t size) { CopyBounded(text, g_fakeProcess.localTime, size); }

uint32_t TraceThreadId() { return g_fakeProcess.threadId; }

uint32_t TraceProcessId() { return g_fakeProcess.processId; }

void TraceImageName(char *name, size_t size) { CopyBounded(name, g_fakeProcess.image, size); }

size_t TraceEnvironment(const char *name, char *value, size_t size) {
    const FakeVariable *v = FindVariable(name);
    if (v == NULL || strlen(v->value) >= size) {
        value[0] = '\0';
        return 0;
    }
    CopyBounded(value, v->value, size);
    return strlen(value);
}

bool TraceFullPath(const char *path, char *full, size_t size) {
    char cwd[PATH_MAX];
    if (path[0] == '/') {
        if (strlen(path) >= size) return false;
        CopyBounded(full, path, size);
        return true;
    }
    if (getcwd(cwd, sizeof cwd) == NULL) return false;
    const int n = snprintf(full, size, "%s/%s", cwd, path);
    return n > 0 && static_cast<size_t>(n) < size;
}

void TraceErrorText(uint32_t code, char *text, size_t size) { (void)snprintf(text, size, "(message %u)", code); }

static thread_local void *t_call = NULL;
static pthread_mutex_t g_writerLock = PTHREAD_MUTEX_INITIALIZER;

bool TraceThreadingOpen() { return !g_fakeProcess.threadingFails; }

void TraceThreadingClose() {}

void *TraceThreadCall() {
    SetThreadLastError(kTraceProcessLastError);
    return t_call;
}

void TraceSetThreadCall(void *call) {
    SetThreadLastError(kTraceProcessLastError);
    t_call = call;
}

void TraceLock() { pthread_mutex_lock(&g_writerLock); }

void TraceUnlock() { pthread_mutex_unlock(&g_writerLock); }
