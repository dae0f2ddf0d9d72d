// A recording read line by line, as it goes, through one fixed buffer: a
// trace of any size is read in the same memory. Each line is checked as a
// line before anyone parses it: it ends in CR LF, holds no control byte,
// and is no longer than the trace writes (kTraceMaxLine); a longer one is
// refused, never cut.
#ifndef SEVRINPORT_REPLAY_RECORDING_LINES_H
#define SEVRINPORT_REPLAY_RECORDING_LINES_H

#include "../trace/trace_format.h"
#include "replay_file.h"
#include "replay_refusal.h"

#include <stddef.h>
#include <stdint.h>

// The code a recording that is not a trace is refused with:
// ERROR_BAD_FORMAT.
const uint32_t kErrorNotARecording = 11;

struct RecordingLine {
    const char *text; // not terminated; valid until the next line is read
    size_t length;    // without the CR LF
    uint32_t number;  // 1 for the file's first line
    uint64_t offset;  // of the line's first byte in the file
};

struct RecordingLines {
    ReplayFile file;
    uint64_t bufferOffset; // the file offset of buffer[0]
    uint32_t used;         // bytes in the buffer
    uint32_t next;         // where the next line begins in it
    uint32_t number;       // of the last line handed out
    bool fileEnded;        // no byte lies beyond the buffer
    char buffer[2 * kTraceMaxLine];
};

// From the line at offset, which is line number `number` of the file.
void StartRecordingLines(RecordingLines *lines, ReplayFile file, uint64_t offset, uint32_t number);

enum LineOutcome { kLineRead, kLinesEnded, kLineRefused };
LineOutcome NextRecordingLine(RecordingLines *lines, RecordingLine *line, ReplayRefusal *refusal);

#endif
