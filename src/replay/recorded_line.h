// One line of a trace, parsed into what a replay reads of it: a head line
// (the first line of a process, a call, a begun call, a dialog coming up,
// the unload) or a line under one (a byte dump, a log entry, or a label
// the reader does not know and skips). Nothing is kept of the text but
// numbers and bytes.
#ifndef SEVRINPORT_REPLAY_RECORDED_LINE_H
#define SEVRINPORT_REPLAY_RECORDED_LINE_H

#include "../trace/trace_format.h"
#include "recording_lines.h"

#include <stddef.h>
#include <stdint.h>

enum RecordedLineKind {
    kLineFirst,     // "<secs> pid <pid> Sevrinport trace format 2, ..."
    kLineHandFirst, // "Sevrinport trace format 2, hand-written ...": a hand-written device
    kLineCall,
    kLineBegun,
    kLineDialogUp,
    kLineUnloaded,
    kLineSent,     // a dump row of WriteComm32, or a hand-written write
    kLineReceived, // a dump row of ReadComm32, or a hand-written read
    kLineLogEntry,
    kLineOtherUnder
};

const size_t kMaxRecordedSlots = kTraceMaxSlots;
// A hand-written line's bytes: as many as one call can move.
const uint32_t kMaxLineBytes = kTraceCallBytes;

struct RecordedLine {
    RecordedLineKind kind;
    uint64_t startUs; // head lines
    uint32_t pid;
    uint32_t tid; // call, begun and dialog lines
    int formatVersion;
    RecordedCall call;
    bool noRecord; // "NULL": the call was given no record
    int32_t before[kMaxRecordedSlots];
    int32_t after[kMaxRecordedSlots];
    int32_t result;
    bool failed;
    uint32_t code;
    uint64_t durationUs;
    // A dump row (-1 for a hand-written line, which has no offset column),
    // or a hand-written line's bytes.
    int32_t dumpOffset;
    uint32_t byteCount;
    uint8_t bytes[kMaxLineBytes];
    // A log entry: its quoted text, escapes and all, as the line holds it;
    // a first line: the words after its version (library, program, load
    // time, settings), for people.
    const char *entry;
    size_t entryLength;
};

// A first line's parts (kTraceFirstPartWords), each with its word, as
// spans of the words a first line's `entry` holds; a part the line lacks
// is empty. False when the words are not the parts in their order.
struct FirstLineParts {
    const char *text[kFirstParts];
    size_t length[kFirstParts];
};
bool SplitFirstLine(const char *words, size_t length, FirstLineParts *parts);

// Parses a line that NextRecordingLine handed out. `handWritten` says the
// file is a hand-written device, whose lines under the first take quoted
// text or bare hex bytes.
bool ParseRecordedLine(const RecordingLine &line, bool handWritten, RecordedLine *parsed, ReplayRefusal *refusal);

// The name of the call, as the trace writes it.
const char *RecordedCallName(RecordedCall call);

#endif
