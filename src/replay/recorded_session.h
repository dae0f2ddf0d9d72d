// Which part of a recording a replay plays: one session, a successful
// OpenComm32 of a port to the call that ends it (its CloseComm32, the next
// OpenComm32 of the process, the process's unload), in one process. The
// whole file is checked on the way: a replay starts only from a recording
// that parses from its first line to its last.
#ifndef SEVRINPORT_REPLAY_RECORDED_SESSION_H
#define SEVRINPORT_REPLAY_RECORDED_SESSION_H

#include "recorded_line.h"
#include "recording_lines.h"
#include "replay_file.h"
#include "replay_refusal.h"

#include <stdint.h>

// The code an open is refused with when the recording parses but holds no
// such session: ERROR_NOT_FOUND.
const uint32_t kErrorNoSession = 1168;

struct SessionChoice {
    uint32_t process; // the process id the trace shows; 0: the file's first process
    uint32_t session; // 1 for the first session of the port in that process; 0 is 1
    int32_t port;     // the COM number recorded
};

struct RecordedSession {
    bool handWritten; // the whole file is the session
    uint32_t pid;
    int32_t port;
    int32_t handle; // what the recorded open returned
    uint32_t number;
    uint64_t startOffset; // the line of the open (a hand-written file's second line)
    uint32_t startLine;
    uint64_t endOffset; // the line that ends it, or the end of the file
    uint32_t endLine;   // 0 when the file ends it
    uint32_t writes;    // that reached the device, as the trace holds them
};

// What the search reads with: large, so the caller gives it (a replay's
// own reader, before it plays).
struct SessionSearchSpace {
    RecordingLines lines;
    RecordedLine line;
};

// Whether a recorded CloseComm32 ends the session whose open returned
// handle: every one but a close of that handle that failed, which left
// the port open to the application's later calls on it.
bool CloseEndsSession(const RecordedLine &close, int32_t handle);

// What the dump under a WriteComm32 or ReadComm32 holds, by its record
// after the call: the bytes it moved, as far as the staging buffer holds
// them. The open holds every dump to it, and so does each walk of the
// session, whatever the file holds by then.
uint32_t DumpBytesDue(RecordedCall call, const int32_t *after);

// Checks the whole file as a recording, choosing no session: what a
// replay's open would check before it looks for one. Says whether it is a
// hand-written device and how many lines it holds.
bool CheckRecording(ReplayFile file, SessionSearchSpace *space, bool *handWritten, uint32_t *lineCount,
                    ReplayRefusal *refusal);

// Checks the whole file and finds the chosen session in it.
bool FindRecordedSession(ReplayFile file, const SessionChoice &choice, SessionSearchSpace *space,
                         RecordedSession *session, ReplayRefusal *refusal);

#endif
