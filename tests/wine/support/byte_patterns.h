// Byte streams the network tests send, each byte known by its place.
#ifndef SEVRINPORT_WINE_SUPPORT_BYTE_PATTERNS_H
#define SEVRINPORT_WINE_SUPPORT_BYTE_PATTERNS_H

#include <stddef.h>

#include <string>

// Every byte value but zero (which would end WriteBuff32's string), 0xFF
// first, over and over.
inline std::string NonzeroPattern(size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(255 - i % 255);
    return bytes;
}

#endif
