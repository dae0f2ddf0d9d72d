// A bounded text built piece by piece in a caller's fixed buffer, so that
// no trace line ever allocates. A piece that does not fit is cut; the text
// stays terminated.
#ifndef SEVRINPORT_TRACE_TRACE_TEXT_H
#define SEVRINPORT_TRACE_TRACE_TEXT_H

#include <stddef.h>
#include <stdint.h>

struct TraceText {
    char *data;
    size_t size; // of data, the terminator included
    size_t length;
};

TraceText TraceTextIn(char *buffer, size_t size);

void TextAppend(TraceText *text, const char *piece);
void TextAppendBytes(TraceText *text, const char *bytes, size_t count);
void TextAppendUnsigned(TraceText *text, uint64_t value);
void TextAppendSigned(TraceText *text, int64_t value);
// Lower-case hexadecimal without leading zeros.
void TextAppendHex(TraceText *text, uint32_t value);
// A platform error code as the log shows it, "0x6:6": hexadecimal, then the
// same 32 bits as a signed decimal.
void TextAppendErrorCode(TraceText *text, uint32_t code);
// The bytes between double quotes, C-escaped where they are not printable
// ASCII, or are the quote or the backslash: the exact text, on one line.
void TextAppendQuoted(TraceText *text, const unsigned char *bytes, size_t count);
// Starts a line under a call: indented, the label, then the text from one
// column on ("    closed     handle 100, ...").
void TextAppendLabel(TraceText *text, const char *label);
// Ends a line as a Windows text file does, with carriage return and line feed.
void TextEndLine(TraceText *text);

#endif
