// Failure reporting and log-file reading for the fuzz harness. A broken
// invariant aborts, which the fuzzer records as a crash with its input.
#ifndef SEVRINPORT_FUZZ_FUZZ_CHECKS_H
#define SEVRINPORT_FUZZ_FUZZ_CHECKS_H

#include "diag/log_entry.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#define FUZZ_CHECK(cond, what)                                                                                         \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "invariant broken: %s (%s) at %s:%d\n", what, #cond, __FILE__, __LINE__);                  \
            abort();                                                                                                   \
        }                                                                                                              \
    } while (0)

// The log file's bytes, or nothing when it does not exist.
inline std::string ReadLogFile() {
    std::string text;
    FILE *f = fopen(kLogFileName, "rb");
    if (f == NULL) return text;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
    fclose(f);
    return text;
}

// 0 when the file does not exist.
inline size_t LogFileSize() {
    struct stat st;
    return stat(kLogFileName, &st) == 0 ? static_cast<size_t>(st.st_size) : 0;
}

// Lines of `text` that begin with `prefix`.
inline int CountLines(const std::string &text, const char *prefix) {
    int count = 0;
    const size_t length = strlen(prefix);
    for (size_t start = 0; start < text.size();) {
        if (text.compare(start, length, prefix) == 0) ++count;
        const size_t end = text.find('\n', start);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return count;
}

#endif
