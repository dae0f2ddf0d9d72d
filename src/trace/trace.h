// The call and traffic trace, as the exports and the diagnostics reach it.
//
// Off unless the process asks for it (SEVRINPORT_TRACE, or [Trace] in the
// settings file), and then decided once, when the library is loaded. When
// off, an export pays one test of g_traceOn; when on, it goes through its
// traced path below, which runs the call itself (`call`) and leaves its
// result, the record, the log and the thread's last error as they would
// have been.
#ifndef SEVRINPORT_TRACE_TRACE_H
#define SEVRINPORT_TRACE_TRACE_H

#include "sevrinport.h"

#include "call_outcome.h"

#include <stdint.h>

extern bool g_traceOn;

// At load: reads the settings and, when asked, opens the trace and writes
// its first lines. A trace that cannot be opened stays off, and the log
// entry returned (NULL when there is none to write) says where it tried and
// the platform's message; the debugger has been sent the same.
const char *TraceStart();
// At unload: the last line, and the trace closed. When the whole process
// is ending, its other threads are gone, perhaps in the middle of a line:
// the last line then goes without the writer's lock, and nothing is freed.
void TraceStop(bool processEnding = false);

// Each makes the call, which fills in what it did (CallOutcome), and
// traces it from that.
int32_t TraceOpenComm32(OpenCommParams *params, int32_t (*call)(OpenCommParams *, CallOutcome *));
int32_t TraceCloseComm32(CloseCommParams *params, int32_t (*call)(CloseCommParams *, CallOutcome *));
int32_t TraceSetCommState32(CommStateParams *params, int32_t (*call)(CommStateParams *, CallOutcome *));
int32_t TraceWriteBuff32(const char *source, int32_t (*call)(const char *, CallOutcome *));
int32_t TraceWriteComm32(CommIoParams *params, int32_t (*call)(CommIoParams *, CallOutcome *));
int32_t TraceReadComm32(CommIoParams *params, int32_t (*call)(CommIoParams *, CallOutcome *));
int32_t TraceReadBuff32(char *destination, int32_t (*call)(char *, CallOutcome *));
int32_t TraceGetCommError32(CommErrorParams *params, int32_t (*call)(CommErrorParams *, CallOutcome *));

// What a call showed or wrote, traced under it. `shown` is false for a
// dialog that the settings keep off the screen.
void TraceDialog(const char *body, const char *title, bool shown);
void TraceLogEntry(const char *text);

#endif
