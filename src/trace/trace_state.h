// The trace's own state, kept from load to unload.
#ifndef SEVRINPORT_TRACE_TRACE_STATE_H
#define SEVRINPORT_TRACE_TRACE_STATE_H

#include <stddef.h>
#include <stdint.h>

const size_t kTracePathSize = 520;
const size_t kTraceHeaderSize = 1024;
// Rotation past this size, unless the settings say otherwise.
const uint64_t kTraceDefaultLimit = 64ull * 1024 * 1024;

struct TraceState {
    bool toDebugger;
    bool fileOpen;
    bool unlocked; // the process is ending: no other thread writes
    char path[kTracePathSize];
    char oldPath[kTracePathSize]; // where rotation keeps the previous file
    uint64_t limit;
    uint64_t loadedAt;             // steady clock at load
    char header[kTraceHeaderSize]; // the first line, after its time
};

extern TraceState g_traceState;

#endif
