#include "view_payload.h"

#include "recording_summary.h"
#include "replay/replay_script.h"
#include "trace/trace_format.h"

#include <string.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// Where the recording's text begins in the packed block.
const size_t kTextAt = 16;
bool Holds(const char *text, size_t length, const char *wanted) {
    const size_t n = strlen(wanted);
    for (size_t i = 0; i + n <= length; ++i)
        if (memcmp(text + i, wanted, n) == 0) return true;
    return false;
}

// A line under a call with the trace's label: indented, the label padded.
bool Labelled(const RecordingLine &line, const char *label) {
    const size_t indent = sizeof kTraceIndent - 1, n = strlen(label);
    return line.length > indent + n && memcmp(line.text, kTraceIndent, indent) == 0 &&
           memcmp(line.text + indent, label, n) == 0 && line.text[indent + n] == ' ';
}

ViewEvent NewEvent(const RecordedLine &p, const RecordingLine &line, int process, uint8_t kind, uint64_t textAt) {
    ViewEvent e;
    memset(&e, 0, sizeof e);
    e.startUs = static_cast<double>(p.startUs);
    e.process = process;
    e.kind = kind;
    e.line = line.number;
    e.tid = p.tid;
    e.textOffset = textAt;
    return e;
}

// A hand-written line is a call of its own, in the order of the lines:
// times as the replay's walk gives them.
void HandWrittenLine(ViewPayload *v, const RecordingLine &line, const RecordedLine &p, uint64_t textAt) {
    if (p.kind != kLineSent && p.kind != kLineReceived) {
        if (!v->events.empty() && line.number > 1)
            v->events.back().textLength += static_cast<uint32_t>(line.length + 2);
        return;
    }
    ViewEvent e = NewEvent(p, line, -1, p.kind == kLineSent ? kCallWrite : kCallRead, textAt);
    e.flags = p.kind == kLineSent ? kFlagSends : kFlagReceives;
    e.startUs = 2.0 * line.number;
    e.durationUs = 1;
    e.result = static_cast<int32_t>(p.byteCount);
    e.textLength = static_cast<uint32_t>(line.length + 2);
    e.byteOffset = v->bytes.size();
    e.byteCount = p.byteCount;
    v->bytes.insert(v->bytes.end(), p.bytes, p.bytes + p.byteCount);
    v->events.push_back(e);
}

void PutU32(std::vector<uint8_t> *out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutF64(std::vector<uint8_t> *out, double d) {
    uint64_t v;
    memcpy(&v, &d, sizeof v);
    for (int i = 0; i < 8; ++i) out->push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void PutText(std::vector<uint8_t> *out, const std::string &text) {
    PutU32(out, static_cast<uint32_t>(text.size()));
    out->insert(out->end(), text.begin(), text.end());
}

struct HeaderLine {
    uint8_t depth;
    std::string text;
};

// Enough sessions of a port for the header; portcheck replay lists all.
const size_t kSessionsListed = 20;

std::vector<HeaderLine> Header(const RecordingContents &contents) {
    std::vector<HeaderLine> lines;
    if (contents.handWritten) {
        lines.push_back({0, "a hand-written device of " + std::to_string(contents.lineCount) +
                                " lines: every port, process and session option opens it; its calls are drawn "
                                "in the order of its lines, which hold no times"});
        return lines;
    }
    for (const RecordingProcess &process : contents.processes) {
        lines.push_back({0, ProcessHeading(process)});
        // The parts after the load time: the settings file, the rotation.
        const std::string loaded = std::string(kTraceLocalTimeWords) + kTracePartSeparator;
        const size_t rest = process.words.find(loaded);
        if (process.named && rest != std::string::npos)
            lines.push_back({1, process.words.substr(rest + loaded.size())});
        if (process.reused) {
            lines.push_back({1, kReusedProcessLine});
            continue;
        }
        for (const RecordingPort &port : process.ports) {
            if (port.sessions.empty()) lines.push_back({1, NoSessionHeading(port)});
            for (size_t i = 0; i < port.sessions.size() && i < kSessionsListed; ++i)
                lines.push_back({1, SessionHeading(process, port, port.sessions[i], contents.lineCount)});
            if (port.sessions.size() > kSessionsListed)
                lines.push_back({1, "and " + std::to_string(port.sessions.size() - kSessionsListed) +
                                        " more sessions of COM" + std::to_string(port.port) +
                                        ": portcheck replay lists them all"});
        }
    }
    return lines;
}

struct Lane {
    std::string label;
    std::string sublabel;
};

// The session of a process that a line falls in: from its open to the call
// that ended it, a close included. -1 for none.
int SessionAt(const std::vector<const RecordedSession *> &sessions, const ViewEvent &e) {
    auto after = std::upper_bound(sessions.begin(), sessions.end(), e.line,
                                  [](uint32_t line, const RecordedSession *s) { return line < s->startLine; });
    if (after == sessions.begin()) return -1;
    const RecordedSession &s = **(after - 1);
    const bool in = s.endLine == 0 || e.line < s.endLine || (e.line == s.endLine && e.kind == kCallClose);
    return in ? static_cast<int>(after - sessions.begin() - 1) : -1;
}

// One lane per port of a process, its sessions one after another in it,
// one per thread where several threads called on the port, and one per
// process for what falls in no session.
std::vector<Lane> AssignLanes(ViewPayload *v, const RecordingContents &contents) {
    std::vector<Lane> lanes;
    if (contents.handWritten) {
        lanes.push_back({"hand-written device", "in the order of its lines"});
        for (ViewEvent &e : v->events) e.lane = 0;
        return lanes;
    }
    std::vector<std::vector<const RecordedSession *>> sessions(contents.processes.size());
    for (size_t p = 0; p < contents.processes.size(); ++p) {
        for (const RecordingPort &port : contents.processes[p].ports)
            for (const RecordedSession &s : port.sessions) sessions[p].push_back(&s);
        std::sort(sessions[p].begin(), sessions[p].end(),
                  [](const RecordedSession *a, const RecordedSession *b) { return a->startLine < b->startLine; });
    }
    typedef std::pair<int, int32_t> PortKey; // process, port (0: no session)
    std::vector<int32_t> portOf(v->events.size(), 0);
    std::map<PortKey, std::vector<uint32_t>> threads;
    for (size_t i = 0; i < v->events.size(); ++i) {
        ViewEvent &e = v->events[i];
        if (e.process < 0) continue;
        const int s = SessionAt(sessions[static_cast<size_t>(e.process)], e);
        if (s >= 0) {
            const RecordedSession &session = *sessions[static_cast<size_t>(e.process)][static_cast<size_t>(s)];
            portOf[i] = session.port;
            e.session = session.number;
        }
        std::vector<uint32_t> &seen = threads[{e.process, portOf[i]}];
        if (e.kind < kCallKinds && std::find(seen.begin(), seen.end(), e.tid) == seen.end()) seen.push_back(e.tid);
    }
    typedef std::tuple<int, int32_t, uint32_t> LaneKey; // and the thread, where several called
    auto keyOf = [&](size_t i) {
        const ViewEvent &e = v->events[i];
        const bool perThread = threads[{e.process, portOf[i]}].size() > 1 && e.kind < kCallKinds;
        return LaneKey(e.process, portOf[i], perThread ? e.tid : 0u);
    };
    std::map<LaneKey, uint32_t> laneOf;
    std::vector<std::pair<LaneKey, uint32_t>> order; // and the line it begins at
    for (size_t i = 0; i < v->events.size(); ++i)
        if (v->events[i].process >= 0 && laneOf.emplace(keyOf(i), 0).second)
            order.push_back({keyOf(i), v->events[i].line});
    // The processes in their order, each's ports in the order first used.
    std::stable_sort(order.begin(), order.end(),
                     [](const std::pair<LaneKey, uint32_t> &a, const std::pair<LaneKey, uint32_t> &b) {
                         return std::get<0>(a.first) < std::get<0>(b.first);
                     });
    for (const auto &entry : order) {
        const RecordingProcess &process = contents.processes[static_cast<size_t>(std::get<0>(entry.first))];
        const int32_t port = std::get<1>(entry.first);
        const uint32_t tid = std::get<2>(entry.first);
        std::string name = "process " + std::to_string(process.pid);
        if (process.reused) name += " (line " + std::to_string(process.line) + ")";
        Lane lane = {port == 0 ? name : "COM" + std::to_string(port), port == 0 ? "outside its sessions" : name};
        if (tid != 0) lane.sublabel += ", thread " + std::to_string(tid);
        laneOf[entry.first] = static_cast<uint32_t>(lanes.size());
        lanes.push_back(lane);
    }
    for (size_t i = 0; i < v->events.size(); ++i)
        v->events[i].lane = v->events[i].process < 0 ? 0xffffffffu : laneOf[keyOf(i)];
    return lanes;
}

} // namespace

void StartViewPayload(ViewPayload *v, bool handWritten, uint64_t recordingBytes) {
    v->handWritten = handWritten;
    v->packed.reserve(kTextAt + recordingBytes);
    v->packed.assign(kTextAt, 0);
}

void TakeViewLine(ViewPayload *v, const RecordingLine &line, const RecordedLine &p, int process) {
    const uint64_t textAt = v->packed.size() - kTextAt;
    v->packed.insert(v->packed.end(), line.text, line.text + line.length);
    v->packed.push_back('\r');
    v->packed.push_back('\n');
    const uint32_t length = static_cast<uint32_t>(line.length + 2);
    if (v->handWritten) {
        if (line.number > 1) HandWrittenLine(v, line, p, textAt);
        return;
    }
    if (p.kind == kLineBegun) {
        v->begunOpen = true;
        v->begunPid = p.pid;
        v->begunTid = p.tid;
        v->begunCall = p.call;
        v->begunOffset = textAt;
        return;
    }
    if (p.kind == kLineCall || p.kind == kLineDialogUp || p.kind == kLineFirst || p.kind == kLineUnloaded) {
        const uint8_t kind = p.kind == kLineCall       ? static_cast<uint8_t>(p.call)
                             : p.kind == kLineDialogUp ? kEventDialog
                             : p.kind == kLineFirst    ? kEventProcess
                                                       : kEventUnloaded;
        ViewEvent e = NewEvent(p, line, process, kind, textAt);
        e.textLength = length;
        const bool sameCall = v->begunOpen && p.pid == v->begunPid && p.tid == v->begunTid && p.call == v->begunCall;
        if (sameCall && p.kind == kLineCall) {
            e.textOffset = v->begunOffset;
            e.textLength += static_cast<uint32_t>(textAt - v->begunOffset);
        }
        v->begunOpen = sameCall && p.kind == kLineDialogUp;
        if (p.kind == kLineCall) {
            e.durationUs = static_cast<double>(p.durationUs);
            e.result = p.result;
            e.code = p.code;
            if (p.failed) e.flags |= kFlagFailed;
            if (p.noRecord) e.flags |= kFlagNoRecord;
            if (p.call == kCallSetState && !p.noRecord && (p.failed || p.result <= 0)) e.flags |= kFlagSettingsRefused;
            const char *dump = kTraceCalls[p.call].dumpLabel;
            if (dump == kTraceSentLabel) e.flags |= kFlagSends;
            if (dump == kTraceReceivedLabel) e.flags |= kFlagReceives;
        }
        if (p.kind == kLineDialogUp) e.flags |= kFlagDialog;
        e.byteOffset = v->bytes.size();
        v->events.push_back(e);
        return;
    }
    // A line under the last head line.
    if (v->events.empty()) return;
    ViewEvent &e = v->events.back();
    e.textLength += length;
    if (p.kind == kLineSent || p.kind == kLineReceived) {
        v->bytes.insert(v->bytes.end(), p.bytes, p.bytes + p.byteCount);
        e.byteCount += p.byteCount;
    } else if (p.kind == kLineLogEntry) {
        e.flags |= kFlagLogEntry;
        if (Holds(p.entry, p.entryLength, kReplayDivergedWords)) e.flags |= kFlagDivergence;
        if (e.kind == kCallSetState && p.entryLength >= sizeof kModeRefusedEntry - 1 &&
            memcmp(p.entry, kModeRefusedEntry, sizeof kModeRefusedEntry - 1) == 0)
            e.flags |= kFlagSettingsRefused;
    } else if (Labelled(line, kTraceDialogLabel)) {
        e.flags |= kFlagDialog;
    }
}

ViewPacked PackViewPayload(ViewPayload *v, const RecordingContents &contents, const std::string &name) {
    const std::vector<Lane> lanes = AssignLanes(v, contents);
    ViewPacked packed;
    packed.text.swap(v->packed);
    if (packed.text.empty()) packed.text.assign(kTextAt, 0);
    const uint64_t textBytes = packed.text.size() - kTextAt;
    std::vector<uint8_t> head = {'S', 'P', 'V', '1', 0, 0, 0, 0};
    PutF64(&head, static_cast<double>(textBytes));
    std::copy(head.begin(), head.end(), packed.text.begin());
    std::vector<uint8_t> &out = packed.rest;
    out.reserve(v->bytes.size() + v->events.size() * 64 + 4096);
    // Columns begin on a multiple of 8 of the whole block.
    const size_t base = packed.text.size();
    auto align = [&out, base] {
        while ((base + out.size()) % 8 != 0) out.push_back(0);
    };
    align();
    PutU32(&out, contents.lineCount);
    out.push_back(contents.handWritten ? 1 : 0);
    PutText(&out, name);
    PutU32(&out, kCallKinds);
    for (const TraceCallFormat &call : kTraceCalls) PutText(&out, call.name);
    const std::vector<HeaderLine> header = Header(contents);
    PutU32(&out, static_cast<uint32_t>(header.size()));
    for (const HeaderLine &line : header) {
        out.push_back(line.depth);
        PutText(&out, line.text);
    }
    PutU32(&out, static_cast<uint32_t>(lanes.size()));
    for (const Lane &lane : lanes) {
        PutText(&out, lane.label);
        PutText(&out, lane.sublabel);
    }
    const std::vector<ViewEvent> &events = v->events;
    PutU32(&out, static_cast<uint32_t>(events.size()));
    align();
    for (const ViewEvent &e : events) PutF64(&out, e.startUs);
    for (const ViewEvent &e : events) PutF64(&out, e.durationUs);
    for (const ViewEvent &e : events) PutU32(&out, e.lane);
    for (const ViewEvent &e : events) out.push_back(e.kind);
    for (const ViewEvent &e : events) out.push_back(e.flags);
    align();
    for (const ViewEvent &e : events) PutU32(&out, static_cast<uint32_t>(e.result));
    for (const ViewEvent &e : events) PutU32(&out, e.code);
    for (const ViewEvent &e : events) PutU32(&out, e.line);
    for (const ViewEvent &e : events) PutU32(&out, e.tid);
    for (const ViewEvent &e : events) PutU32(&out, e.session);
    align();
    for (const ViewEvent &e : events) PutF64(&out, static_cast<double>(e.textOffset));
    for (const ViewEvent &e : events) PutU32(&out, e.textLength);
    align();
    for (const ViewEvent &e : events) PutF64(&out, static_cast<double>(e.byteOffset));
    for (const ViewEvent &e : events) PutU32(&out, e.byteCount);
    align();
    PutF64(&out, static_cast<double>(v->bytes.size()));
    out.insert(out.end(), v->bytes.begin(), v->bytes.end());
    return packed;
}
