// Terminated strings as the library and its test doubles handle them: a
// copy that always fits and always ends, and a comparison that ignores the
// case of ASCII letters, as the settings' words are written any way.
#ifndef SEVRINPORT_TEXT_C_STRING_H
#define SEVRINPORT_TEXT_C_STRING_H

#include <stddef.h>

// Copies `from` into `to`, cut to `size` with its terminator; `size` above 0.
void CopyBounded(char *to, const char *from, size_t size);
// Whether the two are the same but for the case of ASCII letters.
bool EqualsIgnoringCase(const char *a, const char *b);
// Whether text begins with prefix but for the case of ASCII letters (a map
// entry's scheme, a tag in a device id).
bool StartsWithIgnoringCase(const char *text, const char *prefix);

// Whether the first `count` bytes of the two are the same, and `count`
// bytes moved down to `to` from `from` at or above it, the two possibly
// overlapping. The library's own, so that the DLL takes no more of the C
// runtime than the calls it always took.
bool SameBytes(const void *a, const void *b, size_t count);
void MoveBytesDown(void *to, const void *from, size_t count);

#endif
