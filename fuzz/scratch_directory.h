// A scratch directory for this fuzzing process alone, removed at exit with
// the files its inputs leave: the library logs into the current directory,
// and the workers of one search share theirs. Inputs run in it; between
// them the fuzzer is back where it started, so the paths it was given mean
// what they meant.
#ifndef SEVRINPORT_FUZZ_SCRATCH_DIRECTORY_H
#define SEVRINPORT_FUZZ_SCRATCH_DIRECTORY_H

#include "fuzz_checks.h"

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace fuzz {

struct Scratch {
    std::string path;
    int home = -1; // the directory the fuzzer was started in
    std::vector<std::string> leftovers;
};

inline Scratch &TheScratch() {
    static Scratch scratch;
    return scratch;
}

inline void RemoveScratch() {
    for (const std::string &name : TheScratch().leftovers) unlink((TheScratch().path + "/" + name).c_str());
    rmdir(TheScratch().path.c_str());
}

// From LLVMFuzzerInitialize: `leftovers` are the names of the files an
// input may leave.
inline void MakeScratchDirectory(std::vector<std::string> leftovers) {
    Scratch &s = TheScratch();
    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp != NULL && *tmp != '\0' ? tmp : "/tmp") + "/sevrinport-fuzz-XXXXXX";
    s.home = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (s.home < 0 || mkdtemp(&pattern[0]) == NULL) {
        perror("sevrinport fuzzer: scratch directory");
        abort();
    }
    s.path = pattern;
    s.leftovers = leftovers;
    atexit(RemoveScratch);
}

inline void EnterScratchDirectory() { FUZZ_CHECK(chdir(TheScratch().path.c_str()) == 0, "into the scratch directory"); }
inline void LeaveScratchDirectory() { FUZZ_CHECK(fchdir(TheScratch().home) == 0, "back where the fuzzer started"); }

} // namespace fuzz

#endif
