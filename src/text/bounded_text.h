// A bounded text built piece by piece in a caller's fixed buffer, so that
// no line the library writes (a trace line, a log entry) ever allocates. A
// piece that does not fit is cut; the text stays terminated.
#ifndef SEVRINPORT_TEXT_BOUNDED_TEXT_H
#define SEVRINPORT_TEXT_BOUNDED_TEXT_H

#include <stddef.h>
#include <stdint.h>

struct BoundedText {
    char *data;
    size_t size; // of data, the terminator included
    size_t length;
};

// An empty text over `buffer`.
BoundedText TextIn(char *buffer, size_t size);

void TextAppend(BoundedText *text, const char *piece);
void TextAppendBytes(BoundedText *text, const char *bytes, size_t count);
void TextAppendUnsigned(BoundedText *text, uint64_t value);
void TextAppendSigned(BoundedText *text, int64_t value);
// Lower-case hexadecimal without leading zeros.
void TextAppendHex(BoundedText *text, uint32_t value);
// A platform error code as the log shows it, "0x6:6": hexadecimal, then the
// same 32 bits as a signed decimal.
void TextAppendErrorCode(BoundedText *text, uint32_t code);
// The bytes between double quotes, C-escaped where they are not printable
// ASCII, or are the quote or the backslash: the exact text, on one line.
void TextAppendQuoted(BoundedText *text, const unsigned char *bytes, size_t count);
// Ends a line as a Windows text file does, with carriage return and line feed.
void TextEndLine(BoundedText *text);

// The low `width` hexadecimal digits of `value`, lower case and zero-filled,
// into `to` (not terminated), for a column of fixed width. Inline, as a
// trace's dump asks it of every byte.
inline void HexDigitsInto(char *to, uint32_t value, size_t width) {
    static const char kHexDigits[] = "0123456789abcdef";
    for (size_t i = width; i > 0; --i, value >>= 4) to[i - 1] = kHexDigits[value & 0xf];
}

#endif
