// The trace is a recording that programs read back: a replay plays it as
// the device, the port checker summarises it. tests/samples holds a
// session in format 2 as the 64-bit writer wrote it (the native tiers are
// 64-bit); a change to the lines of that format breaks this test, and a
// change that a reader would misread needs a new version and a new sample.
#include "support/trace_test.h"

#include "replay/recorded_line.h"

#include <string>
#include <vector>

namespace {

typedef TraceTest TraceSample;

const char kSample[] = SEVRINPORT_SAMPLES_DIR "/trace-format-2.txt";

// A scale asked for a weight, answering, a read that fails, the close; the
// clock moving 125 us at every reading.
std::string RecordScaleSession(const std::string &scratch) {
    FakeSettingSet("Ports", "COM9", "rfc2217://10.0.0.5:4001");
    FakeSettingSet("Trace", "Limit", "16M");
    g_fakeProcess.clockStep = 125;
    g_fakeProcess.threadId = 5120;
    g_fakeProcess.processId = 4100;
    FakeEnvironmentSet("SEVRINPORT_TRACE", "trace.txt");
    TraceStart();

    OpenCommParams open = {3, 0, 0, 0};
    OpenComm32(&open);
    CommStateParams state = {9600, 'n', 8, 1, -1};
    SetCommState32(&state);
    WriteBuff32("W\r");
    CommIoParams write = {0, 0, 2, 0, 0};
    WriteComm32(&write);
    const char answer[] = "  12.50 kg\r\n";
    FakeDeviceFeed(answer, sizeof answer - 1);
    CommIoParams read = {open.handle, 0, 16, 0, 0};
    ReadComm32(&read);
    char handed[4] = {0};
    ReadBuff32(handed);
    CommErrorParams query = {1, 0, 0, 0};
    GetCommError32(&query);
    FakeDevicePush(kFakeRead, FakeFail(1117));
    CommIoParams failing = {open.handle, 0, 16, 0, 0};
    ReadComm32(&failing);
    CloseCommParams close = {open.handle};
    CloseComm32(&close);
    TraceStop();

    // The one line that names where the test ran.
    std::string trace = FileContent("trace.txt");
    const std::string old = "\"" + scratch + "/trace.txt.old\"";
    const std::string::size_type at = trace.find(old);
    if (at != std::string::npos) trace.replace(at, old.size(), "\"C:\\\\Traces\\\\line3.txt.old\"");
    return trace;
}

TEST_F(TraceSample, TheWriterStillWritesTheFormat2Sample) {
    const std::string sample = FileContent(kSample);
    ASSERT_FALSE(sample.empty()) << kSample;
    const std::string written = RecordScaleSession(scratchDir());
    EXPECT_EQ(sample, written);
}

// The sample's lines as the library's reader hands them to its parser.
std::vector<RecordingLine> LinesOf(const std::string &text) {
    std::vector<RecordingLine> lines;
    for (std::string::size_type at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back({text.data() + at, end - at, static_cast<uint32_t>(lines.size() + 1), at});
    return lines;
}

std::string Part(const FirstLineParts &parts, TraceFirstPart part) {
    return std::string(parts.text[part], parts.length[part]);
}

// The reader takes from the sample what the writer put there: every call
// by its name, every slot by the table's place, every dump row under its
// label, the first line's parts.
TEST(TraceSampleReader, ReadsEveryLineOfTheFormat2Sample) {
    const std::string sample = FileContent(kSample);
    ASSERT_FALSE(sample.empty()) << kSample;
    const struct {
        RecordedLineKind kind;
        RecordedCall call;
        const char *slot; // a slot of the call's record after it, by its name
        int32_t value;    // that slot's value, or a dump row's first byte
    } expected[] = {
        {kLineFirst, kCallOpen, NULL, 0},
        {kLineOtherUnder, kCallOpen, NULL, 0},
        {kLineOtherUnder, kCallOpen, NULL, 0},
        {kLineBegun, kCallOpen, NULL, 0},
        {kLineCall, kCallOpen, "handle", 100},
        {kLineBegun, kCallSetState, NULL, 0},
        {kLineCall, kCallSetState, "baudRate", 9600},
        {kLineCall, kCallWriteBuff, NULL, 0},
        {kLineBegun, kCallWrite, NULL, 0},
        {kLineCall, kCallWrite, "transferred", 2},
        {kLineSent, kCallWrite, NULL, 'W'},
        {kLineBegun, kCallRead, NULL, 0},
        {kLineCall, kCallRead, "transferred", 12},
        {kLineReceived, kCallRead, NULL, ' '},
        {kLineCall, kCallReadBuff, NULL, 0},
        {kLineOtherUnder, kCallReadBuff, NULL, 0},
        {kLineCall, kCallQuery, "ok", 1},
        {kLineBegun, kCallRead, NULL, 0},
        {kLineDialogUp, kCallRead, NULL, 0},
        {kLineCall, kCallRead, "error", 1117},
        {kLineOtherUnder, kCallRead, NULL, 0},
        {kLineCall, kCallClose, "handle", 100},
        {kLineUnloaded, kCallOpen, NULL, 0},
    };
    const std::vector<RecordingLine> lines = LinesOf(sample);
    ASSERT_EQ(sizeof expected / sizeof expected[0], lines.size());
    RecordedLine parsed;
    for (size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(std::string(lines[i].text, lines[i].length));
        ReplayRefusal refusal = {};
        ASSERT_TRUE(ParseRecordedLine(lines[i], false, &parsed, &refusal)) << refusal.why;
        EXPECT_EQ(expected[i].kind, parsed.kind);
        if (parsed.kind == kLineCall || parsed.kind == kLineBegun || parsed.kind == kLineDialogUp) {
            EXPECT_EQ(expected[i].call, parsed.call);
            EXPECT_EQ(4100u, parsed.pid);
            EXPECT_EQ(5120u, parsed.tid);
        }
        const TraceCallFormat &format = kTraceCalls[expected[i].call];
        size_t slot = 0;
        while (expected[i].slot != NULL && slot < format.slotCount &&
               format.slots[slot].name != std::string(expected[i].slot))
            ++slot;
        if (expected[i].slot != NULL) {
            ASSERT_LT(slot, format.slotCount) << expected[i].slot;
            EXPECT_EQ(expected[i].value, parsed.after[slot]) << expected[i].slot;
        }
        if (parsed.kind == kLineSent || parsed.kind == kLineReceived) {
            EXPECT_EQ(expected[i].value, parsed.bytes[0]);
        }
    }
    ReplayRefusal refusal = {};
    ASSERT_TRUE(ParseRecordedLine(lines[0], false, &parsed, &refusal));
    FirstLineParts parts;
    ASSERT_TRUE(SplitFirstLine(parsed.entry, parsed.entryLength, &parts));
    EXPECT_EQ("library 4.0.0.6 64-bit \"C:\\\\plant\\\\Sevrinport.dll\"", Part(parts, kFirstLibrary));
    EXPECT_EQ("program \"C:\\\\plant\\\\line3.exe\"", Part(parts, kFirstProgram));
    EXPECT_EQ("loaded 2026-12-23 01:40:12.345 local time", Part(parts, kFirstLoaded));
    EXPECT_EQ("settings \"C:\\\\plant\\\\Sevrinport.ini\"", Part(parts, kFirstSettings));
    EXPECT_EQ("past 16777216 bytes the file moves to \"C:\\\\Traces\\\\line3.txt.old\"", Part(parts, kFirstRotation));
}

// A part ends at the first separator outside its quotes: a path may hold
// one. A trace to the debugger has no rotation; a part a later writer adds
// ends the split without hiding the others.
TEST(TraceSampleReader, SplitsTheFirstLineIntoItsPartsWhateverItsPathsHold) {
    const struct {
        const char *words;
        bool split;
        const char *program;
        const char *settings;
        const char *rotation;
    } cases[] = {
        {"library 4 32-bit \"C:\\\\a, program b\\\\S.dll\", program \"C:\\\\x, y\\\\app.exe\", loaded 1 local "
         "time, no settings file",
         true, "program \"C:\\\\x, y\\\\app.exe\"", "no settings file", ""},
        {"library 4 32-bit \"a\\\"b, c\", program \"p\", loaded 1 local time, settings \"s, \\\"t\", past 9 bytes the "
         "file moves to \"o\"",
         true, "program \"p\"", "settings \"s, \\\"t\"", "past 9 bytes the file moves to \"o\""},
        {"library 4 32-bit \"l\", program \"p\", loaded 1 local time, settings \"s\", colour blue, past 9", true,
         "program \"p\"", "settings \"s\"", ""},
        {"library 4 32-bit \"l\", loaded 1 local time", false, "", "", ""},
        {"hand-written", false, "", "", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.words);
        FirstLineParts parts;
        const std::string words = c.words;
        EXPECT_EQ(c.split, SplitFirstLine(words.data(), words.size(), &parts));
        if (!c.split) continue;
        EXPECT_EQ(c.program, Part(parts, kFirstProgram));
        EXPECT_EQ(c.settings, Part(parts, kFirstSettings));
        EXPECT_EQ(c.rotation, Part(parts, kFirstRotation));
    }
}

} // namespace
