// Words for the platform's error codes and for bytes on the wire.
#ifndef PORTCHECK_PLATFORM_TEXT_H
#define PORTCHECK_PLATFORM_TEXT_H

#include <stdint.h>
#include <string>

class SevrinportLibrary;

// "error 5 (0x5): Access is denied." with the platform's own message.
std::string ErrorCodeText(uint32_t code);

// Why the library at path did not load: "cannot load PATH: error 126 ..."
// with the loader's message, or the export it lacks.
std::string LoadFailureText(const SevrinportLibrary &library, const std::string &path);

// Bytes with anything unprintable escaped, C style (a line feed as \n).
std::string EscapedBytes(const char *bytes, size_t length);

// Bytes as a quoted C-style string, cut after maxShown bytes.
std::string QuotedBytes(const char *bytes, size_t length, size_t maxShown);

#endif
