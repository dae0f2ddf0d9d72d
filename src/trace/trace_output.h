// Where the trace's lines go: a file appended to, or the debugger.
//
// One implementation per platform is linked in: trace_output_win32.cpp in
// the DLL, trace_output_fake.cpp in the native tests. The file is the one
// trace file of the process; none of these calls reports a failure beyond
// its result, and the thread's last error may be left changed (the trace
// keeps it for the caller).
#ifndef SEVRINPORT_TRACE_TRACE_OUTPUT_H
#define SEVRINPORT_TRACE_TRACE_OUTPUT_H

#include <stddef.h>
#include <stdint.h>

// Opens the file for appending, created when missing and shared with every
// other reader and writer (a technician follows it live, a second process
// may trace to it, and it can be renamed while open). False, with the
// platform's reason as the thread's last error, when it cannot.
bool TraceFileOpen(const char *path);
void TraceFileClose();
// Bytes in the open file, 0 when none is open.
uint64_t TraceFileSize();
// Appends the text at the end of the file with one write, so that it is
// never mixed with another writer's; it has reached the operating system
// when the call returns. False when it did not go whole.
bool TraceFileAppend(const char *text, size_t length);
// Renames `from` to `to`, replacing what `to` named.
bool TraceFileReplace(const char *from, const char *to);

// One line, ending in a line feed, to the debugger (or a viewer of debug
// output), as one message.
void TraceDebuggerLine(const char *line);

#endif
