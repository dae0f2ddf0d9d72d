// Reads the library's log file as it lies on disk, byte for byte, with the
// C runtime alone, so the same reader serves the native tests, the fuzzer
// and the Windows tests; and writes a file the same way, for the
// recordings and settings files a test lays down.
#ifndef SEVRINPORT_TESTS_ORACLES_LOG_FILE_H
#define SEVRINPORT_TESTS_ORACLES_LOG_FILE_H

#include <stdio.h>

#include <string>

namespace oracle {

// The log's name, in whatever directory was current at the entry.
const char kLogFile[] = "Sevrinport.txt";

// The file's bytes; "" when it does not exist or cannot be read.
inline std::string ReadLogFile(const std::string &path = kLogFile) {
    std::string text;
    FILE *f = fopen(path.c_str(), "rb");
    if (f == NULL) return text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    fclose(f);
    return text;
}

// Replaces the file's bytes with `text`; false when it cannot be written
// whole.
inline bool WriteWholeFile(const std::string &path, const std::string &text) {
    FILE *f = fopen(path.c_str(), "wb");
    if (f == NULL) return false;
    const bool whole = fwrite(text.data(), 1, text.size(), f) == text.size();
    return fclose(f) == 0 && whole;
}

} // namespace oracle

#endif
