// Stand-in for the process facts in native tests: a clock, ids, names and
// an environment that the test sets, so that trace lines can be checked
// byte for byte.
#ifndef SEVRINPORT_TRACE_TRACE_PROCESS_FAKE_H
#define SEVRINPORT_TRACE_TRACE_PROCESS_FAKE_H

#include "trace_state.h"

#include <stdint.h>

const int kMaxFakeVariables = 8;

struct FakeVariable {
    char name[64];
    char value[520];
};

struct FakeProcess {
    uint64_t clock;     // what the next clock reading gives
    uint64_t clockStep; // added after every reading
    uint32_t threadId;
    uint32_t processId;
    // As long as the library's own paths may be (kTracePathSize), so that
    // a test can name what the platform can hand the library.
    char image[kTracePathSize];
    char library[kTracePathSize];
    char localTime[32];
    FakeVariable variables[kMaxFakeVariables];
    bool threadingFails; // the per-thread slot cannot be had
};

extern FakeProcess g_fakeProcess;

// Clock at 5 s standing still, thread 7 of process 4242, C:\plant\line3.exe
// with C:\plant\Sevrinport.dll, loaded 2026-12-23 01:40:12.345, no variables.
void FakeProcessReset();
// Sets (or, with NULL, removes) an environment variable.
void FakeEnvironmentSet(const char *name, const char *value);

#endif
