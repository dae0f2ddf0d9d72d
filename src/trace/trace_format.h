// The trace as a file a program reads back (a replay, the port checker):
// what its writer promises every reader.
#ifndef SEVRINPORT_TRACE_TRACE_FORMAT_H
#define SEVRINPORT_TRACE_TRACE_FORMAT_H

#include <stddef.h>

// The version its first line names; a change that an older reader would
// misread takes a new one.
const int kTraceFormatVersion = 2;
// No line is longer, its CR LF included: a reader refuses a longer one as
// not written by the trace.
const size_t kTraceMaxLine = 8192;

#endif
