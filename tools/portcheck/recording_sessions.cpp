#include "recording_sessions.h"

#include <string.h>

#include <unordered_map>

void NoteFailure(CallFailure *first, uint32_t *count, RecordedCall call, uint32_t code, uint32_t line) {
    if ((*count)++ == 0) *first = {true, call, code, line};
}

namespace {

// A replay that asks for process P follows the lines of the first process
// with that id, from its first line of any kind up to the next first line
// of that id, and numbers the successful opens of each port in it.
struct PortOpens {
    int32_t port;
    uint32_t opens;
    uint32_t failedOpens; // before the first one that succeeded
    uint32_t firstFailedLine;
    uint32_t firstFailedCode;
};

struct Follower {
    bool ended = false;
    int32_t openPort = 0; // the port of the session in progress, 0 for none
    std::vector<PortOpens> opens;
    std::vector<RecordedSession> sessions;
};

PortOpens *OpensOf(Follower *f, int32_t port) {
    for (PortOpens &o : f->opens)
        if (o.port == port) return &o;
    f->opens.push_back({port, 0, 0, 0, 0});
    return &f->opens.back();
}

// Every call, open and unload closes the port that was open.
void EndSession(Follower *f, uint64_t offset, uint32_t line) {
    if (f->openPort == 0) return;
    f->openPort = 0;
    f->sessions.back().endOffset = offset;
    f->sessions.back().endLine = line;
}

void Follow(Follower *f, const RecordedLine &p, const RecordingLine &line, bool begun) {
    if (p.kind == kLineFirst && begun) {
        EndSession(f, line.offset, line.number);
        f->ended = true;
    }
    if (f->ended) return;
    if (p.kind == kLineUnloaded) EndSession(f, line.offset, line.number);
    if (p.kind != kLineCall || p.noRecord) return;
    if (p.call == kCallClose && f->openPort != 0 && CloseEndsSession(p, f->sessions.back().handle))
        EndSession(f, line.offset, line.number);
    if (p.call != kCallOpen) return;
    EndSession(f, line.offset, line.number);
    PortOpens *o = OpensOf(f, p.before[kOpenPort]);
    if (p.result <= 0) {
        if (o->opens == 0 && o->failedOpens++ == 0) {
            o->firstFailedLine = line.number;
            o->firstFailedCode = p.code;
        }
        return;
    }
    RecordedSession s;
    memset(&s, 0, sizeof s);
    s.pid = p.pid;
    s.port = o->port;
    s.handle = p.after[kOpenHandle];
    s.number = ++o->opens;
    s.startOffset = line.offset;
    s.startLine = line.number;
    f->sessions.push_back(s);
    f->openPort = o->port;
}

// The processes in the order the file shows them: a line belongs to the
// latest process of its id, and a first line always begins a new one.
struct ProcessList {
    std::vector<RecordingProcess> *processes;
    std::unordered_map<uint32_t, size_t> latest;
    bool firstSeen = false;
};

// Returns the index of the line's process, -1 for none.
int Attribute(ProcessList *list, const RecordedLine &p, uint32_t line) {
    const auto known = list->latest.find(p.pid);
    if (p.kind != kLineFirst && p.kind != kLineCall)
        return known == list->latest.end() ? -1 : static_cast<int>(known->second);
    const bool reused = known != list->latest.end();
    if (p.kind == kLineFirst || !reused) {
        list->processes->push_back(RecordingProcess());
        list->latest[p.pid] = list->processes->size() - 1;
        RecordingProcess &added = list->processes->back();
        added.pid = p.pid;
        added.line = line;
        added.reused = reused;
        if (p.kind == kLineFirst) {
            added.named = true;
            added.first = !list->firstSeen;
            list->firstSeen = true;
            added.words.assign(p.entry, p.entryLength);
        }
    }
    const size_t index = list->latest[p.pid];
    RecordingProcess &owner = (*list->processes)[index];
    if (p.kind != kLineCall) return static_cast<int>(index);
    ++owner.calls;
    if (p.failed) NoteFailure(&owner.firstFailure, &owner.failed, p.call, p.code, line);
    if (p.call != kCallOpen || p.noRecord) return static_cast<int>(index);
    const int32_t port = p.before[kOpenPort];
    for (const RecordingPort &known_port : owner.ports)
        if (known_port.port == port) return static_cast<int>(index);
    owner.ports.push_back(RecordingPort());
    owner.ports.back().port = port;
    return static_cast<int>(index);
}

// Each process's ports get the sessions a replay asking for it would find.
void HandOutSessions(RecordingReader *reader, const std::unordered_map<uint32_t, Follower> &followers,
                     uint32_t firstNamedPid, RecordingContents *contents) {
    for (RecordingProcess &process : contents->processes) {
        if (process.reused) continue;
        // process=0 is the file's first process, whatever its id.
        const auto found = followers.find(process.pid == 0 ? firstNamedPid : process.pid);
        for (RecordingPort &port : process.ports) {
            const PortOpens *opens = NULL;
            if (found != followers.end()) {
                for (const RecordedSession &s : found->second.sessions)
                    if (s.port == port.port) port.sessions.push_back(s);
                for (const PortOpens &o : found->second.opens)
                    if (o.port == port.port) opens = &o;
            }
            if (!port.sessions.empty()) continue;
            if (opens != NULL && opens->failedOpens > 0) {
                Refuse(&port.none, kErrorNoSession, opens->firstFailedLine,
                       "every open of COM%u in process %u failed, the first with code %u",
                       static_cast<uint32_t>(port.port), process.pid, opens->firstFailedCode);
                continue;
            }
            // Files odd enough to get here are rare: the replay's own search
            // words the refusal.
            RecordedSession none;
            const SessionChoice choice = {process.pid, 1, port.port};
            FindRecordedSession(reader->file, choice, &reader->space, &none, &port.none);
        }
    }
}

} // namespace

bool ReadRecordingContents(RecordingReader *reader, bool handWritten, uint32_t lineCount, RecordingContents *contents,
                           ReplayRefusal *refusal, const RecordingLineSink &sink) {
    contents->lineCount = lineCount;
    contents->handWritten = handWritten;
    RecordingLines &lines = reader->space.lines;
    RecordedLine &parsed = reader->space.line;
    ProcessList list;
    list.processes = &contents->processes;
    std::unordered_map<uint32_t, Follower> followers;
    uint32_t firstNamedPid = 0;
    bool named = false;
    StartRecordingLines(&lines, reader->file, 0, 1);
    RecordingLine line;
    for (;;) {
        const LineOutcome outcome = NextRecordingLine(&lines, &line, refusal);
        if (outcome == kLineRefused) return false;
        if (outcome == kLinesEnded) break;
        if (!ParseRecordedLine(line, handWritten, &parsed, refusal)) return false;
        if (handWritten) {
            if (sink) sink(line, parsed, -1);
            if (line.number == 1) {
                memset(&contents->handSession, 0, sizeof contents->handSession);
                contents->handSession.handWritten = true;
                contents->handSession.port = 1;
                contents->handSession.number = 1;
                contents->handSession.startOffset = line.offset + line.length + 2;
                contents->handSession.startLine = 2;
            }
            continue;
        }
        const bool head = parsed.kind != kLineSent && parsed.kind != kLineReceived && parsed.kind != kLineLogEntry &&
                          parsed.kind != kLineOtherUnder;
        if (!head) {
            if (sink) sink(line, parsed, -1);
            continue;
        }
        const int process = Attribute(&list, parsed, line.number);
        if (sink) sink(line, parsed, process);
        if (parsed.kind == kLineFirst && !named) {
            named = true;
            firstNamedPid = parsed.pid;
        }
        const bool begun = followers.count(parsed.pid) != 0;
        Follow(&followers[parsed.pid], parsed, line, begun);
    }
    const uint64_t end = lines.bufferOffset + lines.used;
    contents->handSession.endOffset = end;
    for (auto &f : followers)
        if (f.second.openPort != 0) f.second.sessions.back().endOffset = end;
    HandOutSessions(reader, followers, firstNamedPid, contents);
    return true;
}
