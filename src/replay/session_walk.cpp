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

// The walk ends here because the file is no longer what the open checked.
bool Changed(SessionWalk *walk, SessionWalkEnd why, uint32_t line) {
    walk->end = why;
    walk->endLine = line;
    return false;
}

// The session's first line is still the open the search found.
bool IsTheOpen(const RecordedSession &session, const RecordedLine &p) {
    return p.kind == kLineCall && p.call == kCallOpen && !p.noRecord && p.pid == session.pid &&
           p.before[kOpenPort] == session.port && p.after[kOpenHandle] == session.handle;
}

// The line that ended the session at the open began a new call or
// process: one that is a line under a call (a dump row that grew into it)
// is not that line.
bool EndsASession(const RecordingLine &line) { return line.length < 4 || !SameBytes(line.text, "    ", 4); }

bool NextLine(SessionWalk *walk, RecordedLine *parsed, uint32_t *number) {
    RecordingLine line;
    ReplayRefusal ignored;
    const LineOutcome outcome = NextRecordingLine(&walk->lines, &line, &ignored);
    const RecordingLines &lines = walk->lines;
    const uint32_t next = lines.number + 1;
    if (outcome != kLineRead) {
        // A line cut short by the file's end is the file cut, too.
        if (lines.fileEnded && lines.bufferOffset + lines.used < walk->session.endOffset)
            return Changed(walk, kWalkFileCut, next);
        if (outcome == kLineRefused) return Changed(walk, kWalkFileChanged, next);
        walk->end = kWalkAtSessionEnd;
        return false;
    }
    if (line.offset >= walk->session.endOffset) {
        // The session's lines must end where they did at the open.
        const RecordedSession &s = walk->session;
        if (line.offset != s.endOffset || (s.endLine != 0 && (line.number != s.endLine || !EndsASession(line))))
            return Changed(walk, kWalkFileChanged, line.number);
        walk->end = kWalkAtSessionEnd;
        return false;
    }
    *number = line.number;
    if (!ParseRecordedLine(line, walk->session.handWritten, parsed, &ignored))
        return Changed(walk, kWalkFileChanged, line.number);
    if (line.offset == walk->session.startOffset && !walk->session.handWritten && !IsTheOpen(walk->session, *parsed))
        return Changed(walk, kWalkFileChanged, line.number);
    return true;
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
        // The session's writes in progress, which a read that returns
        // meanwhile waits for.
        if (p.pid == walk->session.pid && p.call == kCallWrite) {
            if (p.kind == kLineBegun) {
                ++walk->writesOpen;
            } else if (p.kind == kLineCall && walk->writesOpen > 0) {
                --walk->writesOpen;
            }
        }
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
    const bool dumped = call->call == kCallWrite || call->call == kCallRead;
    const RecordedLineKind rows = call->call == kCallWrite ? kLineSent : kLineReceived;
    const uint32_t due = dumped ? DumpBytesDue(call->call, call->after) : 0;
    const uint32_t callLine = number;
    while (NextLine(walk, &p, &number)) {
        if (p.kind == kLineSent || p.kind == kLineReceived) {
            // Held to what the open checked: a row in its place, under its
            // call, and no byte beyond what the record moved.
            if (!dumped || p.kind != rows || static_cast<uint32_t>(p.dumpOffset) != call->byteCount ||
                call->byteCount + p.byteCount > due)
                return Changed(walk, kWalkFileChanged, number);
            memcpy(call->bytes + call->byteCount, p.bytes, p.byteCount);
            call->byteCount += p.byteCount;
        } else if (p.kind == kLineLogEntry) {
            if (p.entryLength >= sizeof kModeRefusedEntry - 1 &&
                SameBytes(p.entry, kModeRefusedEntry, sizeof kModeRefusedEntry - 1))
                *modeRefused = true;
        } else if (p.kind != kLineOtherUnder) {
            walk->havePending = true;
            walk->pendingLine = number;
            return call->byteCount == due || Changed(walk, kWalkFileChanged, callLine);
        }
    }
    if (walk->end != kWalkAtSessionEnd) return false;
    walk->ended = true; // the block was the last one
    return call->byteCount == due || Changed(walk, kWalkFileChanged, callLine);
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
    // Only a close of the port that failed is within the session.
    case kCallClose: return call.result == 0 && call.after[kCloseHandle] == walk.session.handle;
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
    walk->end = kWalkGoesOn;
    walk->endLine = 0;
    walk->sent = 0;
    walk->reads = 0;
    walk->writes = 0;
    walk->writesOpen = 0;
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
        // A write that began and never returned in the session (its process
        // ended in it) is not waited for.
        const uint32_t begun = walk->writes + walk->writesOpen;
        call->needWrites = begun < walk->session.writes ? begun : walk->session.writes;
        if (call->call == kCallWrite) {
            ++walk->writes;
            call->sentAt = walk->sent;
            walk->sent += call->byteCount;
            Mark(&walk->writesReturned, call->endUs, walk->sent);
        } else if (call->call == kCallRead) {
            Mark(&walk->readsReturned, call->endUs, ++walk->reads);
        }
        if ((walk->kinds & (1u << call->call)) != 0) return true;
    }
}
