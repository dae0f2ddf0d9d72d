#include "support/process_usage.h"

#include <windows.h>

#include <psapi.h>

static const uintptr_t kHandleStep = 4;
// Closed values in a row after which no open handle is expected.
static const int kClosedRunThatEndsTheCount = 1024;

int CountOpenHandles() {
    int open = 0;
    int closedInARow = 0;
    for (uintptr_t value = kHandleStep; closedInARow < kClosedRunThatEndsTheCount; value += kHandleStep) {
        DWORD flags = 0;
        if (GetHandleInformation(reinterpret_cast<HANDLE>(value), &flags)) {
            ++open;
            closedInARow = 0;
        } else {
            ++closedInARow;
        }
    }
    return open;
}

uint64_t PrivateBytes() {
    // PagefileUsage is the commit charge, the same figure as PrivateUsage;
    // Wine fills only the shorter record.
    PROCESS_MEMORY_COUNTERS counters;
    ZeroMemory(&counters, sizeof counters);
    counters.cb = sizeof counters;
    if (!K32GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
    return counters.PagefileUsage;
}

ProcessUsage MeasureProcessUsage() {
    ProcessUsage usage;
    usage.handles = CountOpenHandles();
    usage.privateBytes = PrivateBytes();
    return usage;
}
