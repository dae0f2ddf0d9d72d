// The trace output in native tests: real files (the trace is checked on
// disk), a debugger that keeps what it was sent, and a disk that can be
// made full.
#ifndef SEVRINPORT_TRACE_TRACE_OUTPUT_FAKE_H
#define SEVRINPORT_TRACE_TRACE_OUTPUT_FAKE_H

#include <stddef.h>

// Everything sent to the debugger, one line after the other.
const char *FakeDebuggerOutput();
void FakeTraceOutputReset();
// Every append fails while set, as on a full disk.
void FakeTraceDiskFull(bool full);

#endif
