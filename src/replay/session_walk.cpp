#include "session_walk.h"

#include "../text/c_string.h"

#include <string.h>

namespace {

void Mark(ProgressRing *ring, uint64_t endUs, uint64_t value) {
    if (ring->count == kProgressMarks) {
        ring->forgotten = ring->value[(ring->newest + 1) % kProgressMarks];
    } else {
        ++ring->count;
    }
    ring->newest = (ring->newest + 1) % kProgressMarks;
    ring->endUs[ring->newest] = endUs;
    ring->value[ring->newest] = value;
}

uint64_t ValueAt(const ProgressRing &ring, uint64_t startUs) {
    for (uint32_t i = 0; i < ring.count; ++i) {
        const uint32_t at = (ring.newest + kProgressMarks - i) % kProgressMarks;
        if (ring.endUs[at] <= startUs) return ring.value[at];
    }
    return ring.forgotten;
}

bool NextLine(SessionWalk *walk, RecordedLine *parsed, uint32_t *number) {
    RecordingLine line;
    ReplayRefusal ignored;
    if (NextRecordingLine(&walk->lines, &line, &ignored) != kLineRead) return false;
    if (line.offset >= walk->session.endOffset) return false;
    *number = line.number;
    return ParseRecordedLine(line, walk->session.handWritten, parsed, &ignored);
}

// A hand-written line is a call that returned before the next one began.
bool HandWrittenCall(SessionWalk *walk, SessionCall *call) {
    RecordedLine &p = walk->pending;
    uint32_t number = 0;
    do {
        if (!NextLine(walk, &p, &number)) return false;
    } while (p.kind != kLineSent && p.kind != kLineReceived);
    memset(call->after, 0, sizeof call->after);
    call->call = p.kind == kLineSent ? kCallWrite : kCallRead;
    call->line = number;
    call->startUs = 2 * static_cast<uint64_t>(number);
    call->endUs = call->startUs + 1;
    const int32_t n = static_cast<int32_t>(p.byteCount);
    call->result = n;
    call->after[call->call == kCallWrite ? kWriteCount : kReadCount] = n;
    call->after[call->call == kCallWrite ? kWriteTransferred : kReadTransferred] = n;
    call->failed = false;
    call->code = 0;
    call->byteCount = p.byteCount;
    memcpy(call->bytes, p.bytes, p.byteCount);
    return true;
}

// The call line and what is under it, up to the next head line.
bool TracedCall(SessionWalk *walk, SessionCall *call, bool *modeRefused) {
    RecordedLine &p = walk->pending;
    uint32_t number = 0;
    for (;;) {
        if (walk->havePending) {
            number = walk->pendingLine;
        } else if (!NextLine(walk, &p, &number)) {
            return false;
        }
        walk->havePending = false;
        if (p.kind == kLineCall && p.pid == walk->session.pid && !p.noRecord) break;
    }
    call->call = p.call;
    call->line = number;
    call->startUs = p.startUs;
    call->endUs = p.startUs + p.durationUs;
    memcpy(call->after, p.after, sizeof call->after);
    call->result = p.result;
    call->failed = p.failed;
    call->code = p.code;
    call->byteCount = 0;
    *modeRefused = false;
    static const char kModeRefused[] = "  SetCommState32 Bad!";
    while (NextLine(walk, &p, &number)) {
        if (p.kind == kLineSent || p.kind == kLineReceived) {
            if (call->byteCount + p.byteCount <= kMaxLineBytes)
                memcpy(call->bytes + call->byteCount, p.bytes, p.byteCount);
            call->byteCount += p.byteCount;
        } else if (p.kind == kLineLogEntry) {
            if (p.entryLength >= sizeof kModeRefused - 1 && SameBytes(p.entry, kModeRefused, sizeof kModeRefused - 1))
                *modeRefused = true;
        } else if (p.kind != kLineOtherUnder) {
            walk->havePending = true;
            walk->pendingLine = number;
            return true;
        }
    }
    walk->ended = true; // the block was the last one
    return true;
}

// Whether the device took part in the call: the port logic refuses a
// negative count itself, and a read names its own handle.
bool ReachedDevice(const SessionWalk &walk, const SessionCall &call, bool modeRefused) {
    switch (call.call) {
    case kCallWrite: return call.after[kWriteCount] >= 0;
    case kCallRead:
        return call.after[kReadCount] >= 0 &&
               (walk.session.handWritten || call.after[kReadHandle] == walk.session.handle);
    case kCallQuery: return true;
    case kCallSetState: return !modeRefused;
    default: return false;
    }
}

} // namespace

void StartSessionWalk(SessionWalk *walk, ReplayFile file, const RecordedSession &session, unsigned kinds) {
    memset(&walk->writesReturned, 0, sizeof walk->writesReturned);
    memset(&walk->readsReturned, 0, sizeof walk->readsReturned);
    StartRecordingLines(&walk->lines, file, session.startOffset, session.startLine);
    walk->session = session;
    walk->kinds = kinds;
    walk->havePending = false;
    walk->ended = false;
    walk->sent = 0;
    walk->reads = 0;
}

bool NextSessionCall(SessionWalk *walk, SessionCall *call) {
    for (;;) {
        bool modeRefused = false;
        if (walk->ended) return false;
        const bool got = walk->session.handWritten ? HandWrittenCall(walk, call) : TracedCall(walk, call, &modeRefused);
        if (!got) {
            walk->ended = true;
            return false;
        }
        if (!ReachedDevice(*walk, *call, modeRefused)) continue;
        call->needSent = ValueAt(walk->writesReturned, call->startUs);
        call->needReads = static_cast<uint32_t>(ValueAt(walk->readsReturned, call->startUs));
        if (call->call == kCallWrite) {
            call->sentAt = walk->sent;
            walk->sent += call->byteCount;
            Mark(&walk->writesReturned, call->endUs, walk->sent);
        } else if (call->call == kCallRead) {
            Mark(&walk->readsReturned, call->endUs, ++walk->reads);
        }
        if ((walk->kinds & (1u << call->call)) != 0) return true;
    }
}
