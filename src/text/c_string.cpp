#include "c_string.h"

#include <ctype.h>

void CopyBounded(char *to, const char *from, size_t size) {
    size_t n = 0;
    for (; n + 1 < size && from[n] != '\0'; ++n) to[n] = from[n];
    to[n] = '\0';
}

bool EqualsIgnoringCase(const char *a, const char *b) {
    for (; *a != '\0' && *b != '\0'; ++a, ++b)
        if (tolower(static_cast<unsigned char>(*a)) != tolower(static_cast<unsigned char>(*b))) return false;
    return *a == *b;
}

bool StartsWithIgnoringCase(const char *text, const char *prefix) {
    for (; *prefix != '\0'; ++text, ++prefix)
        if (tolower(static_cast<unsigned char>(*text)) != tolower(static_cast<unsigned char>(*prefix))) return false;
    return true;
}

bool SameBytes(const void *a, const void *b, size_t count) {
    const unsigned char *x = static_cast<const unsigned char *>(a);
    const unsigned char *y = static_cast<const unsigned char *>(b);
    for (size_t i = 0; i < count; ++i)
        if (x[i] != y[i]) return false;
    return true;
}

void MoveBytesDown(void *to, const void *from, size_t count) {
    unsigned char *d = static_cast<unsigned char *>(to);
    const unsigned char *s = static_cast<const unsigned char *>(from);
    // Front to back: with `to` at or below `from`, each byte is read before
    // anything is written over it.
    for (size_t i = 0; i < count; ++i) d[i] = s[i];
}
