#include "recorded_session.h"

#include "recorded_line.h"
#include "recording_lines.h"

#include <string.h>

namespace {

const uint32_t kSessionEnded = 0xffffffffu;

// The dump rows that belong under the last call line.
struct Block {
    RecordedLineKind rows; // kLineSent or kLineReceived, or kLineOtherUnder for none
    RecordedCall call;
    uint32_t expected;
    uint32_t seen;
    uint32_t line;
};

bool CloseBlock(const Block &b, ReplayRefusal *refusal) {
    if (b.rows == kLineOtherUnder || b.seen == b.expected) return true;
    return Refuse(refusal, kErrorNotARecording, b.line, "%s moved %u bytes, and the dump under it holds %u", b.expected,
                  b.seen, 0, RecordedCallName(b.call));
}

bool Row(Block *b, const RecordedLine &p, uint32_t line, ReplayRefusal *refusal) {
    if (b->rows != p.kind)
        return Refuse(refusal, kErrorNotARecording, line,
                      p.kind == kLineSent ? "a \"sent\" row that is not under a WriteComm32 given a record"
                                          : "a \"received\" row that is not under a ReadComm32 given a record");
    if (static_cast<uint32_t>(p.dumpOffset) != b->seen)
        return Refuse(refusal, kErrorNotARecording, line, "the dump row's offset is %u, where %u was due",
                      static_cast<uint32_t>(p.dumpOffset), b->seen);
    if (b->seen + p.byteCount > b->expected)
        return Refuse(refusal, kErrorNotARecording, line, "the dump holds more than the %u bytes its call moved",
                      b->expected);
    b->seen += p.byteCount;
    return true;
}

struct Search {
    SessionChoice choice;
    uint32_t pid;         // the process whose sessions count, once known
    bool processBegun;    // a line of it has been seen
    bool processEnded;    // its id began another process
    uint32_t opens;       // successful opens of the port in it
    uint32_t failedOpens; // before the session
    uint32_t firstFailedLine;
    uint32_t firstFailedCode;
    uint32_t otherPid; // another process with a session of the port
    bool found;
    uint32_t state; // 0 before the session, 1 in it, kSessionEnded after
};

void EndSession(Search *s, RecordedSession *session, const RecordingLine &line) {
    if (s->state != 1) return;
    s->state = kSessionEnded;
    session->endOffset = line.offset;
    session->endLine = line.number;
}

void Follow(Search *s, const RecordedLine &p, const RecordingLine &line, RecordedSession *session) {
    if (s->pid == 0 && (s->choice.process == 0 ? p.kind == kLineFirst : p.pid == s->choice.process)) s->pid = p.pid;
    // The same id at a first line after its own lines: a new process.
    if (p.pid == s->pid && p.kind == kLineFirst && s->processBegun) {
        EndSession(s, session, line);
        s->processEnded = true;
    }
    const bool opensPort =
        p.kind == kLineCall && p.call == kCallOpen && !p.noRecord && p.before[kOpenPort] == s->choice.port;
    if (s->pid == 0 || p.pid != s->pid || s->processEnded) {
        // For the refusal's advice: another process that opened the port.
        if (opensPort && p.result > 0 && s->otherPid == 0 && p.pid != s->pid) s->otherPid = p.pid;
        return;
    }
    s->processBegun = true;
    if (p.kind == kLineUnloaded) {
        EndSession(s, session, line);
        return;
    }
    if (p.kind != kLineCall || p.noRecord) return;
    if (s->state == 1 && p.call == kCallWrite && p.after[kWriteCount] >= 0) ++session->writes;
    if (p.call == kCallClose && CloseEndsSession(p, session->handle)) EndSession(s, session, line);
    if (p.call != kCallOpen) return;
    // An open closes the port before it, whatever it opens.
    EndSession(s, session, line);
    if (s->state != 0 || !opensPort) return;
    if (p.result <= 0) {
        if (s->failedOpens++ == 0) {
            s->firstFailedLine = line.number;
            s->firstFailedCode = p.code;
        }
        return;
    }
    const uint32_t wanted = s->choice.session == 0 ? 1 : s->choice.session;
    if (++s->opens != wanted) return;
    s->found = true;
    s->state = 1;
    session->pid = p.pid;
    session->handle = p.after[kOpenHandle];
    session->number = wanted;
    session->startOffset = line.offset;
    session->startLine = line.number;
}

bool NoSession(const Search &s, ReplayRefusal *refusal) {
    const uint32_t port = static_cast<uint32_t>(s.choice.port);
    if (s.pid == 0) return Refuse(refusal, kErrorNoSession, 0, "the trace holds no process %u", s.choice.process);
    if (s.opens > 0)
        return Refuse(refusal, kErrorNoSession, 0, "process %u opened COM%u successfully %u times, fewer than asked",
                      s.pid, port, s.opens);
    if (s.failedOpens > 0)
        return Refuse(refusal, kErrorNoSession, s.firstFailedLine,
                      "every open of COM%u in process %u failed, the first with code %u", port, s.pid,
                      s.firstFailedCode);
    if (s.otherPid != 0)
        return Refuse(refusal, kErrorNoSession, 0, "process %u never opened COM%u; process %u did (process=)", s.pid,
                      port, s.otherPid);
    return Refuse(refusal, kErrorNoSession, 0, "process %u never opened COM%u", s.pid, port);
}

// Every line of the file, checked; each head line followed by the search
// when there is one.
bool ReadWhole(ReplayFile file, Search *search, SessionSearchSpace *space, RecordedSession *session,
               ReplayRefusal *refusal) {
    RecordingLines &lines = space->lines;
    RecordedLine &parsed = space->line;
    StartRecordingLines(&lines, file, 0, 1);
    Block block = {kLineOtherUnder, kCallOpen, 0, 0, 0};
    RecordingLine line;
    for (;;) {
        const LineOutcome outcome = NextRecordingLine(&lines, &line, refusal);
        if (outcome == kLineRefused) return false;
        if (outcome == kLinesEnded) break;
        if (!ParseRecordedLine(line, session->handWritten, &parsed, refusal)) return false;
        if (line.number == 1) {
            if (parsed.kind == kLineHandFirst) {
                session->handWritten = true;
                session->startOffset = line.offset + line.length + 2;
                session->startLine = 2;
                session->number = 1;
                continue;
            }
            if (parsed.kind != kLineFirst)
                return Refuse(
                    refusal, kErrorNotARecording, 1,
                    "the first line does not name the trace's format (\"... Sevrinport trace format 2, ...\")");
        } else if (parsed.kind == kLineHandFirst) {
            return Refuse(refusal, kErrorNotARecording, line.number, "a hand-written device's first line after line 1");
        }
        if (session->handWritten) {
            if (parsed.kind == kLineSent) ++session->writes;
            continue;
        }
        if (parsed.kind == kLineSent || parsed.kind == kLineReceived) {
            if (!Row(&block, parsed, line.number, refusal)) return false;
            continue;
        }
        if (parsed.kind == kLineLogEntry || parsed.kind == kLineOtherUnder) continue;
        if (!CloseBlock(block, refusal)) return false;
        block.rows = kLineOtherUnder;
        if (parsed.kind == kLineCall && !parsed.noRecord && (parsed.call == kCallWrite || parsed.call == kCallRead)) {
            block.rows = parsed.call == kCallWrite ? kLineSent : kLineReceived;
            block.call = parsed.call;
            block.expected = DumpBytesDue(parsed.call, parsed.after);
            block.seen = 0;
            block.line = line.number;
        }
        if (search != NULL) Follow(search, parsed, line, session);
    }
    if (lines.number == 0) return Refuse(refusal, kErrorNotARecording, 1, "the file is empty");
    return CloseBlock(block, refusal);
}

} // namespace

bool CloseEndsSession(const RecordedLine &close, int32_t handle) {
    return close.result != 0 || close.before[kCloseHandle] != handle;
}

uint32_t DumpBytesDue(RecordedCall call, const int32_t *after) {
    const bool write = call == kCallWrite;
    const int32_t count = write ? after[kWriteCount] : after[kReadCount];
    const int32_t transferred = write ? after[kWriteTransferred] : after[kReadTransferred];
    return TraceMovedBytes(count, transferred);
}

bool CheckRecording(ReplayFile file, SessionSearchSpace *space, bool *handWritten, uint32_t *lineCount,
                    ReplayRefusal *refusal) {
    RecordedSession whole;
    memset(&whole, 0, sizeof whole);
    if (!ReadWhole(file, NULL, space, &whole, refusal)) return false;
    *handWritten = whole.handWritten;
    *lineCount = space->lines.number;
    return true;
}

bool FindRecordedSession(ReplayFile file, const SessionChoice &choice, SessionSearchSpace *space,
                         RecordedSession *session, ReplayRefusal *refusal) {
    memset(session, 0, sizeof *session);
    session->port = choice.port;
    Search search;
    memset(&search, 0, sizeof search);
    search.choice = choice;
    if (!ReadWhole(file, &search, space, session, refusal)) return false;
    const RecordingLines &lines = space->lines;
    if (session->handWritten) {
        session->endOffset = lines.bufferOffset + lines.used;
        return true;
    }
    if (!search.found) return NoSession(search, refusal);
    if (search.state == 1) session->endOffset = lines.bufferOffset + lines.used;
    return true;
}
