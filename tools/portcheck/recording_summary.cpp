#include "recording_summary.h"

#include "platform_text.h"
#include "replay/recorded_line.h"
#include "replay/recorded_session.h"
#include "replay/recording_lines.h"
#include "replay/replay_file.h"
#include "replay/session_walk.h"

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The reader's buffers are large: one set, kept off the stack.
struct Reader {
    ReplayFile file;
    SessionSearchSpace space;
    SessionWalk walk;
    SessionCall call;
};

struct Failure {
    bool seen = false;
    RecordedCall call = kCallOpen;
    uint32_t code = 0;
    uint32_t line = 0;
};

void NoteFailure(Failure *first, uint32_t *count, RecordedCall call, uint32_t code, uint32_t line) {
    if ((*count)++ == 0) *first = {true, call, code, line};
}

std::string FailureText(uint32_t count, const Failure &first) {
    if (count == 0) return "none failed";
    return std::to_string(count) + " failed, the first " + RecordedCallName(first.call) + " at line " +
           std::to_string(first.line) + ": " + ErrorCodeText(first.code);
}

struct Process {
    uint32_t pid = 0;
    uint32_t line = 0;
    bool named = false;  // it has a first line of its own
    bool first = false;  // the file's first process, which a replay takes by default
    bool reused = false; // an earlier process had its id: process= cannot pick it
    std::string words;   // its first line after the format's version
    std::vector<int32_t> ports;
    uint32_t calls = 0;
    uint32_t failed = 0;
    Failure firstFailure;
};

// One pass: the processes, each one's calls and failures and the ports it
// opened, in the order the file shows them.
bool ReadProcesses(Reader *reader, std::vector<Process> *processes, ReplayRefusal *refusal) {
    RecordingLines &lines = reader->space.lines;
    RecordedLine &parsed = reader->space.line;
    StartRecordingLines(&lines, reader->file, 0, 1);
    RecordingLine line;
    bool firstSeen = false;
    for (;;) {
        const LineOutcome outcome = NextRecordingLine(&lines, &line, refusal);
        if (outcome == kLineRefused) return false;
        if (outcome == kLinesEnded) return true;
        if (!ParseRecordedLine(line, false, &parsed, refusal)) return false;
        if (parsed.kind != kLineFirst && parsed.kind != kLineCall) continue;
        // A line belongs to the latest process of its id.
        Process *owner = NULL;
        bool reused = false;
        for (size_t i = processes->size(); i-- > 0;) {
            if ((*processes)[i].pid != parsed.pid) continue;
            owner = &(*processes)[i];
            reused = true;
            break;
        }
        if (parsed.kind == kLineFirst || owner == NULL) {
            processes->push_back(Process());
            owner = &processes->back();
            owner->pid = parsed.pid;
            owner->line = line.number;
            owner->reused = reused;
            if (parsed.kind == kLineFirst) {
                owner->named = true;
                owner->first = !firstSeen;
                firstSeen = true;
                owner->words.assign(parsed.entry, parsed.entryLength);
            }
        }
        if (parsed.kind != kLineCall) continue;
        ++owner->calls;
        if (parsed.failed) NoteFailure(&owner->firstFailure, &owner->failed, parsed.call, parsed.code, line.number);
        if (parsed.call != kCallOpen || parsed.noRecord) continue;
        const int32_t port = parsed.before[kOpenPort];
        bool known = false;
        for (int32_t p : owner->ports) known = known || p == port;
        if (!known) owner->ports.push_back(port);
    }
}

// "program ..., library ..., loaded ..." from the first line's parts; the
// words as they are when they do not hold them.
std::string ProcessWords(const std::string &words) {
    FirstLineParts parts;
    if (!SplitFirstLine(words.data(), words.size(), &parts)) return words;
    std::string shown;
    for (TraceFirstPart part : {kFirstProgram, kFirstLibrary, kFirstLoaded})
        shown.append(shown.empty() ? "" : kTracePartSeparator).append(parts.text[part], parts.length[part]);
    return shown;
}

std::string Duration(uint64_t us) {
    char text[32];
    if (us < 1000000)
        snprintf(text, sizeof text, "%.3f ms", static_cast<double>(us) / 1000.0);
    else
        snprintf(text, sizeof text, "%.3f s", static_cast<double>(us) / 1000000.0);
    return text;
}

std::string Counted(uint64_t n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

const size_t kSilencesShown = 3;

struct Silence {
    uint64_t us;
    uint32_t fromLine;
    uint32_t toLine;
    RecordedCall toCall;
};

// What a session's device calls came to, as a replay of it would meet them.
struct SessionFigures {
    uint32_t calls[kCallKinds] = {};
    uint64_t sent = 0;
    uint64_t received = 0;
    uint32_t shortReads = 0;
    uint32_t failed = 0;
    Failure firstFailure;
    uint32_t lineErrors = 0;
    uint32_t firstLineErrorLine = 0;
    int32_t firstLineErrors = 0;
    std::vector<Silence> silences; // the longest, longest first
    bool timed = false;
    uint64_t lastDataEndUs = 0;
    uint32_t lastDataLine = 0;
};

void KeepSilence(SessionFigures *f, const Silence &silence) {
    size_t at = f->silences.size();
    while (at > 0 && f->silences[at - 1].us < silence.us) --at;
    if (at >= kSilencesShown) return;
    f->silences.insert(f->silences.begin() + static_cast<std::ptrdiff_t>(at), silence);
    if (f->silences.size() > kSilencesShown) f->silences.pop_back();
}

void Count(SessionFigures *f, const SessionCall &c, bool timed) {
    ++f->calls[c.call];
    if (c.failed) NoteFailure(&f->firstFailure, &f->failed, c.call, c.code, c.line);
    if (c.call == kCallQuery && !c.failed && c.after[kQueryErrors] != 0 && f->lineErrors++ == 0) {
        f->firstLineErrorLine = c.line;
        f->firstLineErrors = c.after[kQueryErrors];
    }
    if (c.call == kCallRead && (c.after[kReadTransferred] < c.after[kReadCount] || c.byteCount == 0)) ++f->shortReads;
    if (c.call == kCallWrite) f->sent += c.byteCount;
    if (c.call == kCallRead) f->received += c.byteCount;
    if ((c.call != kCallWrite && c.call != kCallRead) || c.byteCount == 0) return;
    // Two threads' calls may overlap: a gap is only where nothing moved.
    if (timed && f->lastDataLine != 0 && c.startUs > f->lastDataEndUs)
        KeepSilence(f, {c.startUs - f->lastDataEndUs, f->lastDataLine, c.line, c.call});
    if (c.endUs > f->lastDataEndUs || f->lastDataLine == 0) f->lastDataEndUs = c.endUs;
    f->lastDataLine = c.line;
}

void WalkSession(Reader *reader, const RecordedSession &session, SessionFigures *figures) {
    StartSessionWalk(&reader->walk, reader->file, session, kWalkWrites | kWalkReads | kWalkQueries | kWalkSettings);
    figures->timed = !session.handWritten;
    while (NextSessionCall(&reader->walk, &reader->call)) Count(figures, reader->call, figures->timed);
}

void PrintFigures(const SessionFigures &f, const char *indent) {
    std::string calls;
    for (int call = 0; call < kCallKinds; ++call) {
        if (f.calls[call] == 0) continue;
        if (!calls.empty()) calls += ", ";
        calls += std::to_string(f.calls[call]) + " " + RecordedCallName(static_cast<RecordedCall>(call));
    }
    printf("%scalls       %s\n", indent, calls.empty() ? "none that reached the device" : calls.c_str());
    printf("%sbytes       %s sent in %s, %s received in %s (%s short or empty)\n", indent,
           std::to_string(f.sent).c_str(), Counted(f.calls[kCallWrite], "write", "writes").c_str(),
           std::to_string(f.received).c_str(), Counted(f.calls[kCallRead], "read", "reads").c_str(),
           std::to_string(f.shortReads).c_str());
    printf("%sfailures    %s\n", indent, f.failed == 0 ? "none" : FailureText(f.failed, f.firstFailure).c_str());
    if (f.lineErrors > 0)
        printf("%sline errors in %s, the first at line %u (errors=%d)\n", indent,
               Counted(f.lineErrors, "GetCommError32", "GetCommError32 calls").c_str(), f.firstLineErrorLine,
               f.firstLineErrors);
    else
        printf("%sline errors none\n", indent);
    if (!f.timed) {
        printf("%ssilences    none: a hand-written device has no times\n", indent);
        return;
    }
    if (f.silences.empty()) printf("%ssilences    none between calls that moved data\n", indent);
    for (size_t i = 0; i < f.silences.size(); ++i) {
        const Silence &s = f.silences[i];
        printf("%s%-11s %s before the %s at line %u, after line %u\n", indent, i == 0 ? "silences" : "",
               Duration(s.us).c_str(), RecordedCallName(s.toCall), s.toLine, s.fromLine);
    }
}

std::string SessionLines(const RecordedSession &session, uint32_t lineCount) {
    if (session.endLine == 0)
        return "lines " + std::to_string(session.startLine) + " to " + std::to_string(lineCount) +
               ", the end of the file";
    return "lines " + std::to_string(session.startLine) + " to " + std::to_string(session.endLine - 1) +
           ", ended at line " + std::to_string(session.endLine);
}

int SummariseHandWritten(Reader *reader, uint32_t lineCount) {
    RecordedSession session;
    ReplayRefusal refusal;
    const SessionChoice any = {0, 1, 1};
    if (!FindRecordedSession(reader->file, any, &reader->space, &session, &refusal)) {
        printf("replay REFUSED at line %u: %s\n", refusal.line, refusal.why);
        return 1;
    }
    printf("\na hand-written device, %s: every port, process and session option opens it\n",
           SessionLines(session, lineCount).c_str());
    SessionFigures figures;
    WalkSession(reader, session, &figures);
    PrintFigures(figures, "  ");
    printf("\nreplay OK: %u lines read whole; a hand-written device to map on any port\n", lineCount);
    return 0;
}

// The sessions of one port in one process, each found as a replay's open
// would find it. False when the file fails to read on the way.
bool SummarisePort(Reader *reader, const Process &process, int32_t port, uint32_t lineCount, uint32_t *sessions) {
    for (uint32_t n = 1;; ++n) {
        const SessionChoice choice = {process.pid, n, port};
        RecordedSession session;
        ReplayRefusal refusal;
        if (!FindRecordedSession(reader->file, choice, &reader->space, &session, &refusal)) {
            if (refusal.code != kErrorNoSession) {
                printf("replay REFUSED at line %u: %s\n", refusal.line, refusal.why);
                return false;
            }
            if (n == 1) {
                printf("  COM%d        no session: %s", port, refusal.why);
                printf(refusal.line != 0 ? " (line %u)\n" : "\n", refusal.line);
            }
            return true;
        }
        ++*sessions;
        const std::string byDefault =
            process.first && n == 1 ? " (the default for COM" + std::to_string(port) + ")" : "";
        printf("  COM%d session %u, %s: ?process=%u&session=%u&port=%d%s\n", port, n,
               SessionLines(session, lineCount).c_str(), process.pid, n, port, byDefault.c_str());
        SessionFigures figures;
        WalkSession(reader, session, &figures);
        PrintFigures(figures, "    ");
    }
}

int SummariseTrace(Reader *reader, uint32_t lineCount) {
    std::vector<Process> processes;
    ReplayRefusal refusal;
    if (!ReadProcesses(reader, &processes, &refusal)) {
        printf("replay REFUSED at line %u: %s\n", refusal.line, refusal.why);
        return 1;
    }
    uint32_t sessions = 0;
    for (const Process &process : processes) {
        printf("\nprocess %u (line %u): %s\n", process.pid, process.line,
               process.named ? ProcessWords(process.words).c_str() : "its lines begin without a first line");
        printf("  calls       %s, %s\n", std::to_string(process.calls).c_str(),
               FailureText(process.failed, process.firstFailure).c_str());
        if (process.reused) {
            printf("  a process of the same id came before: process= picks that one, so no session here can be "
                   "replayed\n");
            continue;
        }
        for (int32_t port : process.ports)
            if (!SummarisePort(reader, process, port, lineCount, &sessions)) return 1;
    }
    printf("\nreplay OK: %u lines read whole; %s, %s to replay\n", lineCount,
           Counted(processes.size(), "process", "processes").c_str(), Counted(sessions, "session", "sessions").c_str());
    return 0;
}

} // namespace

int SummariseRecording(const CheckOptions &options) {
    const char *path = options.recordingPath.c_str();
    printf("portcheck: recording %s, read with the library's own reader (nothing is loaded, opened or played)\n", path);
    std::unique_ptr<Reader> reader(new Reader());
    const uint32_t error = ReplayFileOpen(path, &reader->file);
    if (error != 0) {
        printf("replay REFUSED: the file cannot be opened: %s\n", ErrorCodeText(error).c_str());
        return 1;
    }
    bool handWritten = false;
    uint32_t lineCount = 0;
    ReplayRefusal refusal;
    int status = 1;
    if (!CheckRecording(reader->file, &reader->space, &handWritten, &lineCount, &refusal)) {
        if (refusal.line != 0)
            printf("replay REFUSED at line %u: %s\n", refusal.line, refusal.why);
        else
            printf("replay REFUSED: %s\n", refusal.why);
        printf("a port mapped to it refuses its open with %s\n", ErrorCodeText(refusal.code).c_str());
    } else {
        status = handWritten ? SummariseHandWritten(reader.get(), lineCount) : SummariseTrace(reader.get(), lineCount);
    }
    ReplayFileClose(reader->file);
    return status;
}
