#include "recording_summary.h"

#include "platform_text.h"
#include "recording_open.h"
#include "recording_sessions.h"

#include <stdio.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::string FailureText(uint32_t count, const CallFailure &first) {
    if (count == 0) return "none failed";
    return std::to_string(count) + " failed, the first " + RecordedCallName(first.call) + " at line " +
           std::to_string(first.line) + ": " + ErrorCodeText(first.code);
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
    CallFailure firstFailure;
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

void WalkSession(RecordingReader *reader, const RecordedSession &session, SessionFigures *figures) {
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

int SummariseHandWritten(RecordingReader *reader, const RecordingContents &contents) {
    const RecordedSession &session = contents.handSession;
    printf("\na hand-written device, %s: every port, process and session option opens it\n",
           SessionLines(session, contents.lineCount).c_str());
    SessionFigures figures;
    WalkSession(reader, session, &figures);
    PrintFigures(figures, "  ");
    printf("\nreplay OK: %u lines read whole; a hand-written device to map on any port\n", contents.lineCount);
    return 0;
}

// The sessions of one port in one process, each as a replay's open would
// find it.
void SummarisePort(RecordingReader *reader, const RecordingProcess &process, const RecordingPort &port,
                   uint32_t lineCount) {
    if (port.sessions.empty()) {
        printf("  %s\n", NoSessionHeading(port).c_str());
        return;
    }
    for (const RecordedSession &session : port.sessions) {
        printf("  %s\n", SessionHeading(process, port, session, lineCount).c_str());
        SessionFigures figures;
        WalkSession(reader, session, &figures);
        PrintFigures(figures, "    ");
    }
}

int SummariseTrace(RecordingReader *reader, const RecordingContents &contents) {
    uint32_t sessions = 0;
    for (const RecordingProcess &process : contents.processes) {
        printf("\n%s\n", ProcessHeading(process).c_str());
        printf("  calls       %s, %s\n", std::to_string(process.calls).c_str(),
               FailureText(process.failed, process.firstFailure).c_str());
        if (process.reused) {
            printf("  %s\n", kReusedProcessLine);
            continue;
        }
        for (const RecordingPort &port : process.ports) {
            SummarisePort(reader, process, port, contents.lineCount);
            sessions += static_cast<uint32_t>(port.sessions.size());
        }
    }
    printf("\nreplay OK: %u lines read whole; %s, %s to replay\n", contents.lineCount,
           Counted(contents.processes.size(), "process", "processes").c_str(),
           Counted(sessions, "session", "sessions").c_str());
    return 0;
}

} // namespace

const char kReusedProcessLine[] =
    "a process of the same id came before: process= picks that one, so no session here can be replayed";

std::string ProcessHeading(const RecordingProcess &process) {
    return "process " + std::to_string(process.pid) + " (line " + std::to_string(process.line) +
           "): " + (process.named ? ProcessWords(process.words) : "its lines begin without a first line");
}

std::string SessionHeading(const RecordingProcess &process, const RecordingPort &port, const RecordedSession &session,
                           uint32_t lineCount) {
    const std::string n = std::to_string(session.number);
    const std::string com = std::to_string(port.port);
    const std::string byDefault = process.first && session.number == 1 ? " (the default for COM" + com + ")" : "";
    return "COM" + com + " session " + n + ", " + SessionLines(session, lineCount) +
           ": ?process=" + std::to_string(process.pid) + "&session=" + n + "&port=" + com + byDefault;
}

std::string NoSessionHeading(const RecordingPort &port) {
    char text[64];
    snprintf(text, sizeof text, "COM%d        no session: ", port.port);
    std::string heading = text + std::string(port.none.why);
    if (port.none.line != 0) heading += " (line " + std::to_string(port.none.line) + ")";
    return heading;
}

int SummariseRecording(const CheckOptions &options) {
    const char *path = options.recordingPath.c_str();
    printf("portcheck: recording %s, read with the library's own reader (nothing is loaded, opened or played)\n", path);
    std::unique_ptr<RecordingReader> reader(new RecordingReader());
    bool handWritten = false;
    uint32_t lineCount = 0;
    RecordingRefused refused;
    if (!OpenCheckedRecording(path, reader.get(), &handWritten, &lineCount, &refused)) {
        printf("replay REFUSED%s\n", refused.words.c_str());
        if (refused.opened)
            printf("a port mapped to it refuses its open with %s\n", ErrorCodeText(refused.code).c_str());
        return 1;
    }
    // One pass finds every session; each is then walked over its own lines.
    ReplayRefusal refusal;
    RecordingContents contents;
    int status = 1;
    if (!ReadRecordingContents(reader.get(), handWritten, lineCount, &contents, &refusal))
        printf("replay REFUSED at line %u: %s\n", refusal.line, refusal.why);
    else
        status = handWritten ? SummariseHandWritten(reader.get(), contents) : SummariseTrace(reader.get(), contents);
    ReplayFileClose(reader->file);
    return status;
}
