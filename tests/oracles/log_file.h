// Reads the library's log file as it lies on disk, byte for byte, with the
// C runtime alone, so the same reader serves the native tests, the fuzzer
// and the Windows tests.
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

} // namespace oracle

#endif
