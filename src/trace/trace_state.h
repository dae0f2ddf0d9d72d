// The trace's own state, kept from load to unload.
#ifndef SEVRINPORT_TRACE_TRACE_STATE_H
#define SEVRINPORT_TRACE_TRACE_STATE_H

#include "trace_format.h"

#include <stddef.h>
#include <stdint.h>

const size_t kTracePathSize = 520;
// The settings lines under the first line: whole lines only, so a map too
// long for them loses its last entries, never a part of one.
const size_t kTraceSettingsSize = 16384;
// Rotation past this size, unless the settings say otherwise.
const uint64_t kTraceDefaultLimit = 64ull * 1024 * 1024;

struct TraceState {
    bool toDebugger;
    bool fileOpen;
    bool unlocked; // the process is ending: no other thread writes
    char path[kTracePathSize];
    char oldPath[kTracePathSize]; // where rotation keeps the previous file
    uint64_t limit;
    uint64_t loadedAt; // steady clock at load
    uint32_t processId;
    char header[kTraceMaxLine];        // the first line, after its time and process
    char settings[kTraceSettingsSize]; // the settings lines under it, each ending in CR LF
    size_t settingsLength;
};

extern TraceState g_traceState;

#endif
