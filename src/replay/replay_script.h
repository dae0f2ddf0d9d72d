// A recorded session as the script of a device: the application's writes
// are held against the bytes the recorded application sent, as one stream
// however they are chunked; the recorded device's bytes come due once the
// application has sent every byte of the writes that had begun before the
// recorded read returned, in the chunks the recorded reads took; what the
// port did (a failed call and its code, a short write, line errors, a
// refused setting) comes back at the same point.
//
// Every step is answered at once: a step that must wait says for what (the
// application's bytes from another thread, or a time), and its caller waits
// outside its lock and asks again. replay_port.h is that caller.
#ifndef SEVRINPORT_REPLAY_REPLAY_SCRIPT_H
#define SEVRINPORT_REPLAY_REPLAY_SCRIPT_H

#include "../device/serial_device.h"
#include "recorded_session.h"
#include "replay_options.h"
#include "session_walk.h"

#include <stddef.h>
#include <stdint.h>

// What the calls fail with after a divergence, and after the end of the
// recording, with on_divergence=fail: ERROR_INVALID_DATA, ERROR_HANDLE_EOF.
const uint32_t kErrorReplayDiverged = 13;
const uint32_t kErrorReplayEnded = 38;

// What the log entry of a divergence holds, by which portcheck view marks it.
const char kReplayDivergedWords[] = " diverged at byte ";

const size_t kReplayPathSize = 512;
const size_t kReplayNoticeSize = 1024;

enum ReplayState { kReplayPlaying, kReplayDiverged, kReplayEnded };

enum ReplayStepKind {
    kStepDone,        // count and error hold the outcome
    kStepWaitForSent, // nothing is due until the application sends more
    kStepWaitUntil,   // nothing is due before untilUs (timing=recorded)
    kStepSilent       // the device says nothing more
};

struct ReplayStep {
    ReplayStepKind kind;
    uint32_t count; // bytes moved
    bool failed;
    uint32_t error;   // the code it fails with (a recorded failure may have none)
    uint64_t untilUs; // kStepWaitUntil
};

struct ReplayScript {
    ReplayFile file;
    ReplayOptions options;
    RecordedSession session;
    char path[kReplayPathSize];
    SessionWalk sentWalk;
    SessionWalk readWalk;
    SessionWalk queryWalk;
    SessionWalk settingsWalk;
    SessionWalk closeWalk;
    SessionCall sent; // the recorded write the application's bytes are held against
    SessionCall read; // the recorded read that comes next
    SessionCall query;
    SessionCall setting;
    SessionCall close;
    bool haveSent, haveRead, haveQuery, haveSetting, haveClose;
    bool sentOutcomeGiven;  // the recorded write's short or failed ending
    uint32_t sentUsed;      // of sent.bytes
    uint32_t readUsed;      // of read.bytes
    uint64_t appSent;       // bytes of the application that matched
    uint32_t writesMatched; // recorded writes whose every byte matched
    bool sentCounted;       // the recorded write `sent` is among them
    uint32_t readsDone;     // recorded reads handed out whole
    bool delivered;         // a read with data has been handed out
    uint64_t lastDeliveryUs;
    uint64_t lastDataEndUs;
    uint32_t writes;       // the replay's writes, for the notices
    uint32_t lastReadLine; // of the recorded read handed out last
    ReplayState state;
    bool noticePending;
    char notice[kReplayNoticeSize];
    SessionSearchSpace search;
};

// Checks the whole recording and finds its session. 0, or the code it is
// refused with and why.
uint32_t ReplayScriptOpen(ReplayScript *script, const char *path, const ReplayOptions &options, int32_t portNumber,
                          ReplayRefusal *refusal);
void ReplayScriptClose(ReplayScript *script);

ReplayStep ReplayScriptWrite(ReplayScript *script, const uint8_t *bytes, uint32_t count);
ReplayStep ReplayScriptRead(ReplayScript *script, uint8_t *bytes, uint32_t count, uint64_t nowUs);
ReplayStep ReplayScriptQuery(ReplayScript *script, uint64_t nowUs, LineStatus *status);
ReplayStep ReplayScriptApplySettings(ReplayScript *script);
// The application closes the port: a close of it that failed at the site
// fails again with its code, once the application has reached it, and the
// port stays open; any other is done.
ReplayStep ReplayScriptClosePort(ReplayScript *script);

// The log entry a step left (a divergence, the end of the recording), once.
bool ReplayScriptTakeNotice(ReplayScript *script, char *text, size_t size);

#endif
