// What the trace needs to know of the process and its threads, and the
// little it needs to keep per thread.
//
// One implementation per platform is linked in: trace_process_win32.cpp in
// the DLL, trace_process_fake.cpp in the native tests. None of these calls
// keeps the thread's last error; the trace does that around them.
#ifndef SEVRINPORT_TRACE_TRACE_PROCESS_H
#define SEVRINPORT_TRACE_TRACE_PROCESS_H

#include <stddef.h>
#include <stdint.h>

// A steady clock in microseconds from an arbitrary start.
uint64_t TraceClockMicroseconds();
// The wall clock as local time, "2026-12-23 01:40:12.345".
void TraceLocalTime(char *text, size_t size);
uint32_t TraceThreadId();
uint32_t TraceProcessId();
// The full path of the process's program file.
void TraceImageName(char *name, size_t size);
// The full path of the library's own file.
void TraceLibraryPath(char *path, size_t size);
// The value of an environment variable; 0 and "" when it is unset, empty or
// does not fit.
size_t TraceEnvironment(const char *name, char *value, size_t size);
// The path made absolute against the current directory; false when it
// does not fit, or the platform refuses it (its reason then the thread's
// last error).
bool TraceFullPath(const char *path, char *full, size_t size);

// A slot per thread for the call being traced, and a lock for the writer.
bool TraceThreadingOpen();
void TraceThreadingClose();
void *TraceThreadCall();
void TraceSetThreadCall(void *call);
void TraceLock();
void TraceUnlock();

#endif
