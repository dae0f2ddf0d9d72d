// Descriptors the process holds, as the kernel lists them: a log entry that
// leaves its file open shows as one more for every entry. POSIX only, so
// for the native tests and the fuzzer; the Wine tests count handles instead.
#ifndef SEVRINPORT_TESTS_ORACLES_OPEN_DESCRIPTORS_H
#define SEVRINPORT_TESTS_ORACLES_OPEN_DESCRIPTORS_H

#include <dirent.h>

namespace oracle {

inline int OpenDescriptors() {
    DIR *dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    int count = 0;
    while (readdir(dir) != nullptr) ++count;
    closedir(dir);
    return count;
}

} // namespace oracle

#endif
