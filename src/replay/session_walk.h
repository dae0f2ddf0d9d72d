// The calls of one recorded session, in the order the trace wrote them
// (the order they returned), each with its bytes and with the point of the
// session it began at: how much the application had sent in writes that
// had returned by then, and how many reads had returned. A read is placed
// by what it could have answered instead: every write that had begun by
// the time it returned (its begun line is above the read's line, as the
// trace writes a write's begun line as it starts), which no answer of the
// read can have caused.
//
// A replay walks the one session several times over at once, one walk for
// each kind of call it answers, so that each kind keeps its own place.
#ifndef SEVRINPORT_REPLAY_SESSION_WALK_H
#define SEVRINPORT_REPLAY_SESSION_WALK_H

#include "recorded_line.h"
#include "recorded_session.h"
#include "recording_lines.h"

#include <stdint.h>

// How the log entry of a mode SetCommState32 refused begins, under its call:
// a walk takes the call as refused by it, and portcheck view marks it.
const char kModeRefusedEntry[] = "  SetCommState32 Bad!";

struct SessionCall {
    RecordedCall call;
    uint32_t line;
    uint64_t startUs;
    uint64_t endUs;
    int32_t after[kMaxRecordedSlots];
    int32_t result;
    bool failed;
    uint32_t code;
    uint64_t needSent;   // bytes sent in writes that returned before it began
    uint32_t needReads;  // reads that returned before it began
    uint32_t needWrites; // a read: the writes that had begun when it returned
    uint64_t sentAt;     // a write: where its bytes begin in the session's sent bytes
    uint32_t byteCount;  // a write's or a read's bytes
    uint8_t bytes[kMaxLineBytes];
};

// Which calls a walk hands out: 1 << RecordedCall for each.
const unsigned kWalkWrites = 1u << kCallWrite;
const unsigned kWalkReads = 1u << kCallRead;
const unsigned kWalkQueries = 1u << kCallQuery;
const unsigned kWalkSettings = 1u << kCallSetState;
const unsigned kWalkCloses = 1u << kCallClose;

// Where the session stood when calls returned, for the latest calls: a
// later call that began before one of these returned is placed by it. One
// that began before all of them is placed at the oldest one forgotten.
const uint32_t kProgressMarks = 128;
struct ProgressRing {
    uint64_t endUs[kProgressMarks];
    uint64_t value[kProgressMarks];
    uint32_t count;
    uint32_t newest;
    uint64_t forgotten;
};

// Why a walk ended: the session's end, or a file that no longer holds what
// the open checked (a line that reads otherwise, a dump that no longer
// fits its call, the file cut short of the session's end).
enum SessionWalkEnd { kWalkGoesOn, kWalkAtSessionEnd, kWalkFileChanged, kWalkFileCut };

struct SessionWalk {
    RecordingLines lines;
    RecordedSession session;
    unsigned kinds;
    RecordedLine pending; // the head line that ended the last call's block
    bool havePending;
    uint32_t pendingLine;
    bool ended;
    SessionWalkEnd end;
    uint32_t endLine; // where a change was found, or where the cut file ends
    uint64_t sent;
    uint32_t reads;
    uint32_t writes;     // that reached the device, returned so far
    uint32_t writesOpen; // begun, not yet returned
    ProgressRing writesReturned;
    ProgressRing readsReturned;
};

void StartSessionWalk(SessionWalk *walk, ReplayFile file, const RecordedSession &session, unsigned kinds);
// The next device call of the session of one of the walk's kinds: a write
// or a read the device saw, a line query, a SetCommState32 that reached the
// device (one the platform's mode parse refused will be refused again), a
// close of the port that failed.
// False at the session's end, and where the file no longer holds what the
// open checked (walk->end says which): no call it hands out holds more
// bytes than its record moved, nor more than kMaxLineBytes.
bool NextSessionCall(SessionWalk *walk, SessionCall *call);

#endif
