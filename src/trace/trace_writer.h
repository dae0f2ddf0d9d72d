// How the trace's lines are made and where they go: every line begins with
// the time since load; a line under a call begins with its label; whole
// lines go out together.
#ifndef SEVRINPORT_TRACE_TRACE_WRITER_H
#define SEVRINPORT_TRACE_TRACE_WRITER_H

#include "../text/bounded_text.h"

#include <stddef.h>
#include <stdint.h>

// Microseconds since load.
uint64_t TraceElapsed();
// Appends the time since load, "12.345678", as every line begins.
void TextAppendElapsed(BoundedText *text, uint64_t microseconds);
// Starts a line under a call: indented, the label, then the text from one
// column on ("    closed     handle 100, ...").
void TextAppendLabel(BoundedText *text, const char *label);

// Writes whole lines (each ending in CR LF) to where the trace goes,
// rotating the file first when they would take it past the limit. `lines`
// is the caller's and may be changed. Lost without a word when it fails.
void TraceEmit(char *lines, size_t length);

#endif
