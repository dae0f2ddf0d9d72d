// What a recording holds, as a replay would find it: its processes, the
// ports each opened and the sessions a replay can pick in each, all found
// in one pass over the file however many sessions it holds. Behind
// portcheck replay's summary and portcheck view's header.
#ifndef PORTCHECK_RECORDING_SESSIONS_H
#define PORTCHECK_RECORDING_SESSIONS_H

#include "replay/recorded_line.h"
#include "replay/recorded_session.h"
#include "replay/recording_lines.h"
#include "replay/replay_file.h"
#include "replay/session_walk.h"

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

// The reader's buffers are large: one set, kept off the stack.
struct RecordingReader {
    ReplayFile file;
    SessionSearchSpace space;
    SessionWalk walk;
    SessionCall call;
};

struct CallFailure {
    bool seen = false;
    RecordedCall call = kCallOpen;
    uint32_t code = 0;
    uint32_t line = 0;
};

// Counts a failed call and keeps the first.
void NoteFailure(CallFailure *first, uint32_t *count, RecordedCall call, uint32_t code, uint32_t line);

struct RecordingPort {
    int32_t port = 0;
    std::vector<RecordedSession> sessions; // session 1 first
    ReplayRefusal none = {};               // why a replay finds no session, when there is none
};

struct RecordingProcess {
    uint32_t pid = 0;
    uint32_t line = 0;
    bool named = false;  // it has a first line of its own
    bool first = false;  // the file's first process, which a replay takes by default
    bool reused = false; // an earlier process had its id: process= cannot pick it
    std::string words;   // its first line after the format's version
    uint32_t calls = 0;
    uint32_t failed = 0;
    CallFailure firstFailure;
    std::vector<RecordingPort> ports; // in the order it first opened them
};

struct RecordingContents {
    uint32_t lineCount = 0;
    bool handWritten = false;
    RecordedSession handSession = {}; // a hand-written device: the whole file
    std::vector<RecordingProcess> processes;
};

// Every line of the pass, as read and parsed, for a reader that wants more,
// with the index of the process a head line belongs to (-1 for a line
// under one, and for a hand-written device).
typedef std::function<void(const RecordingLine &, const RecordedLine &, int process)> RecordingLineSink;

// Reads a file that CheckRecording took (handWritten and lineCount are
// what it said) in one pass, handing each line to sink when there is one.
// False, with the refusal, when the file no longer reads.
bool ReadRecordingContents(RecordingReader *reader, bool handWritten, uint32_t lineCount, RecordingContents *contents,
                           ReplayRefusal *refusal, const RecordingLineSink &sink = RecordingLineSink());

#endif
