#include "bounded_text.h"

#include <string.h>

BoundedText TextIn(char *buffer, size_t size) {
    buffer[0] = '\0';
    return BoundedText{buffer, size, 0};
}

void TextAppendBytes(BoundedText *text, const char *bytes, size_t count) {
    const size_t room = text->size - 1 - text->length;
    if (count > room) count = room;
    memcpy(text->data + text->length, bytes, count);
    text->length += count;
    text->data[text->length] = '\0';
}

void TextAppend(BoundedText *text, const char *piece) { TextAppendBytes(text, piece, strlen(piece)); }

void TextAppendUnsigned(BoundedText *text, uint64_t value) {
    char digits[24];
    size_t n = sizeof digits;
    do {
        digits[--n] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    TextAppendBytes(text, digits + n, sizeof digits - n);
}

void TextAppendSigned(BoundedText *text, int64_t value) {
    if (value >= 0) {
        TextAppendUnsigned(text, static_cast<uint64_t>(value));
        return;
    }
    TextAppend(text, "-");
    TextAppendUnsigned(text, 0 - static_cast<uint64_t>(value));
}

void TextAppendHex(BoundedText *text, uint32_t value) {
    size_t width = 1;
    while (width < 8 && value >> (4 * width) != 0) ++width;
    char digits[8];
    HexDigitsInto(digits, value, width);
    TextAppendBytes(text, digits, width);
}

void TextAppendErrorCode(BoundedText *text, uint32_t code) {
    TextAppend(text, "0x");
    TextAppendHex(text, code);
    TextAppend(text, ":");
    TextAppendSigned(text, static_cast<int32_t>(code));
}

void TextAppendQuoted(BoundedText *text, const unsigned char *bytes, size_t count) {
    TextAppend(text, "\"");
    for (size_t i = 0; i < count; ++i) {
        const unsigned char c = bytes[i];
        const char *named = c == '\n' ? "\\n" : c == '\r' ? "\\r" : c == '\t' ? "\\t" : c == '\0' ? "\\0" : NULL;
        if (named != NULL) {
            TextAppend(text, named);
        } else if (c == '"' || c == '\\') {
            const char escaped[2] = {'\\', static_cast<char>(c)};
            TextAppendBytes(text, escaped, 2);
        } else if (c < 0x20 || c > 0x7e) {
            char escaped[4] = {'\\', 'x', '0', '0'};
            HexDigitsInto(escaped + 2, c, 2);
            TextAppendBytes(text, escaped, 4);
        } else {
            const char plain = static_cast<char>(c);
            TextAppendBytes(text, &plain, 1);
        }
    }
    TextAppend(text, "\"");
}

void TextEndLine(BoundedText *text) {
    // The line end always fits: a cut line still ends as a line.
    if (text->length + 2 > text->size - 1) text->length = text->size - 3;
    text->data[text->length++] = '\r';
    text->data[text->length++] = '\n';
    text->data[text->length] = '\0';
}
