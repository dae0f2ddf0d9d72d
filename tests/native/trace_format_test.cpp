// The trace's lines, byte for byte, for every export: success and failure
// rows, the bytes moved, the dialogs and log entries under the call.
#include "support/call_cases.h"
#include "support/trace_test.h"

#include "replay/recorded_line.h"
#include "replay/recorded_session.h"
#include "replay/replay_file.h"
#include "trace/trace_state.h"
#include "trace/trace_writer.h"

#include <stdio.h>
#include <sys/stat.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

namespace {

typedef TraceTest TraceFormat;

const std::string kHeader = "0.000000 pid 4242 Sevrinport trace format 2, library 4.0.0.6 " +
                            std::to_string(sizeof(void *) * 8) +
                            "-bit \"C:\\\\plant\\\\Sevrinport.dll\", program \"C:\\\\plant\\\\line3.exe\", loaded "
                            "2026-12-23 01:40:12.345 local time";

const std::string kOpenBegun = "0.000000 pid 4242 tid 7 OpenComm32 begun {portNumber=2 handle=1515870810}\r\n";
const std::string kStateBegun = "0.000000 pid 4242 tid 7 SetCommState32 begun {baudRate=19200 parity=101 dataBits=7 "
                                "stopBits=1 status=1515870810}\r\n";
std::string WriteBegun(int count) {
    return "0.000000 pid 4242 tid 7 WriteComm32 begun {count=" + std::to_string(count) +
           " transferred=1515870810 error=1515870810}\r\n";
}
const std::string kReadBegun =
    "0.000000 pid 4242 tid 7 ReadComm32 begun {handle=100 count=20 transferred=1515870810 error=1515870810}\r\n";
std::string DialogUp(const std::string &call, const std::string &dialog) {
    return "0.000000 pid 4242 tid 7 " + call + " dialog up " + dialog + "\r\n";
}

// The lines a case writes before its call returns: that a call that can
// wait has begun (a line query on a local port cannot), and each dialog as
// it comes up.
const std::map<std::string, std::string> kWrittenBefore = {
    {"OpenComm32 opens", kOpenBegun},
    {"OpenComm32 refused", kOpenBegun},
    {"OpenComm32 closes the port before", kOpenBegun},
    {"OpenComm32 cannot close the port before",
     kOpenBegun + DialogUp("OpenComm32", "\"Close Error\" title \"Close COM100\"")},
    {"OpenComm32 NULL", "0.000000 pid 4242 tid 7 OpenComm32 begun NULL\r\n"},
    {"CloseComm32 refused", DialogUp("CloseComm32", "\"Close Error\" title \"Close COM100\"")},
    {"SetCommState32 applies", kStateBegun},
    {"SetCommState32 mode rejected", kStateBegun},
    {"SetCommState32 settings unreadable", kStateBegun},
    {"SetCommState32 not applied", kStateBegun},
    {"SetCommState32 no port", kStateBegun},
    {"SetCommState32 NULL", "0.000000 pid 4242 tid 7 SetCommState32 begun NULL\r\n"},
    {"WriteComm32 sends", WriteBegun(7)},
    {"WriteComm32 partly", WriteBegun(5)},
    {"WriteComm32 fails", WriteBegun(2) + DialogUp("WriteComm32", "\"Write Error\" title \"Write 2 bytes\"")},
    {"WriteComm32 count refused", WriteBegun(-1) + DialogUp("WriteComm32", "\"Write Error\" title \"Write -1 bytes\"")},
    {"WriteComm32 fourth failure", WriteBegun(2)},
    {"WriteComm32 NULL", "0.000000 pid 4242 tid 7 WriteComm32 begun NULL\r\n"},
    {"ReadComm32 receives", kReadBegun},
    {"ReadComm32 times out", kReadBegun},
    {"ReadComm32 fails", kReadBegun + DialogUp("ReadComm32", "\"Read Error\" title \"Read 20 bytes\"")},
    {"ReadComm32 NULL", "0.000000 pid 4242 tid 7 ReadComm32 begun NULL\r\n"},
    {"GetCommError32 fails", DialogUp("GetCommError32", "\"GetCommError32 Error\" title \"  GetCommError error = "
                                                        "0x6:6; ID=42:100\\n\"")},
};

// What each case of the call table leaves in the trace as it returns, the
// clock standing still and every record slot starting as the sentinel
// 1515870810.
const std::map<std::string, std::string> kExpected = {
    {"OpenComm32 opens", "0.000000 pid 4242 tid 7 OpenComm32 {portNumber=2 handle=1515870810} -> {portNumber=2 "
                         "handle=100} = 100 (0 us)\r\n"},
    {"OpenComm32 refused",
     "0.000000 pid 4242 tid 7 OpenComm32 {portNumber=2 handle=1515870810} -> {portNumber=2 handle=-1} = "
     "-1 failed: 0x2:2 (message 2) (0 us)\r\n"},
    {"OpenComm32 closes the port before", "0.000000 pid 4242 tid 7 OpenComm32 {portNumber=2 handle=1515870810} -> "
                                          "{portNumber=2 handle=101} = 101 (0 us)\r\n"
                                          "    closed     handle 100, the port open before\r\n"},
    {"OpenComm32 cannot close the port before", "0.000000 pid 4242 tid 7 OpenComm32 {portNumber=2 handle=1515870810} "
                                                "-> {portNumber=2 handle=1515870810} = -1 failed: "
                                                "0x6:6 (message 6) (0 us)\r\n"
                                                "    not closed handle 100, the port open before\r\n"
                                                "    dialog     \"Close Error\" title \"Close COM100\"\r\n"},
    {"OpenComm32 NULL", "0.000000 pid 4242 tid 7 OpenComm32 NULL = -1 (0 us)\r\n"},
    {"CloseComm32 closes", "0.000000 pid 4242 tid 7 CloseComm32 {handle=100} -> {handle=100} = 1 (0 us)\r\n"},
    {"CloseComm32 refused",
     "0.000000 pid 4242 tid 7 CloseComm32 {handle=100} -> {handle=100} = 0 failed: 0x6:6 (message 6) "
     "(0 us)\r\n"
     "    dialog     \"Close Error\" title \"Close COM100\"\r\n"},
    {"CloseComm32 NULL", "0.000000 pid 4242 tid 7 CloseComm32 NULL = 0 (0 us)\r\n"},
    {"SetCommState32 applies",
     "0.000000 pid 4242 tid 7 SetCommState32 {baudRate=19200 parity=101 dataBits=7 stopBits=1 status=1515870810} -> "
     "{baudRate=19200 parity=2 dataBits=7 stopBits=1 status=0} = 1 (0 us)\r\n"},
    {"SetCommState32 mode rejected",
     "0.000000 pid 4242 tid 7 SetCommState32 {baudRate=19200 parity=101 dataBits=7 stopBits=1 status=1515870810} -> "
     "{baudRate=19200 parity=2 dataBits=7 stopBits=1 status=0} = 0 failed: 0x57:87 (message 87) (0 us)\r\n"
     "    log entry  \"  SetCommState32 Bad! error = 0x57:87\\n\"\r\n"},
    {"SetCommState32 settings unreadable",
     "0.000000 pid 4242 tid 7 SetCommState32 {baudRate=19200 parity=101 dataBits=7 stopBits=1 status=1515870810} -> "
     "{baudRate=19200 parity=2 dataBits=7 stopBits=1 status=0} = 0 failed: 0x6:6 (message 6) (0 us)\r\n"},
    {"SetCommState32 not applied",
     "0.000000 pid 4242 tid 7 SetCommState32 {baudRate=19200 parity=101 dataBits=7 stopBits=1 status=1515870810} -> "
     "{baudRate=19200 parity=2 dataBits=7 stopBits=1 status=0} = 0 failed: 0x1f:31 (message 31) (0 us)\r\n"},
    {"SetCommState32 no port",
     "0.000000 pid 4242 tid 7 SetCommState32 {baudRate=19200 parity=101 dataBits=7 stopBits=1 status=1515870810} -> "
     "{baudRate=19200 parity=2 dataBits=7 stopBits=1 status=0} = 1 (0 us)\r\n"},
    {"SetCommState32 NULL", "0.000000 pid 4242 tid 7 SetCommState32 NULL = 0 (0 us)\r\n"},
    {"WriteBuff32 short", "0.000000 pid 4242 tid 7 WriteBuff32 \"abc\\x01\\xff\" = 0 (0 us)\r\n"},
    {"WriteBuff32 long", "0.000000 pid 4242 tid 7 WriteBuff32 \"" + std::string(1024, 'L') + "\" = 0 (0 us)\r\n"},
    {"WriteBuff32 NULL", "0.000000 pid 4242 tid 7 WriteBuff32 NULL = 0 (0 us)\r\n"},
    {"WriteComm32 sends",
     "0.000000 pid 4242 tid 7 WriteComm32 {count=7 transferred=1515870810 error=1515870810} -> {count=7 transferred=7 "
     "error=1515870810} = 7 (0 us)\r\n"
     "    sent       0000  68 65 6c 6c 6f 00 00                             hello..\r\n"},
    {"WriteComm32 partly",
     "0.000000 pid 4242 tid 7 WriteComm32 {count=5 transferred=1515870810 error=1515870810} -> {count=5 transferred=2 "
     "error=1515870810} = 2 (0 us)\r\n"
     "    sent       0000  68 65                                            he\r\n"},
    {"WriteComm32 fails",
     "0.000000 pid 4242 tid 7 WriteComm32 {count=2 transferred=1515870810 error=1515870810} -> {count=2 transferred=1 "
     "error=1117} = -1 failed: 0x45d:1117 (message 1117) (0 us)\r\n"
     "    sent       0000  68                                               h\r\n"
     "    dialog     \"Write Error\" title \"Write 2 bytes\"\r\n"
     "    log entry  \"  WriteFile error = 0x45d:1117\\n\"\r\n"},
    {"WriteComm32 count refused", "0.000000 pid 4242 tid 7 WriteComm32 {count=-1 transferred=1515870810 "
                                  "error=1515870810} -> {count=-1 transferred=0 "
                                  "error=87} = -1 failed: 0x57:87 (message 87) (0 us)\r\n"
                                  "    dialog     \"Write Error\" title \"Write -1 bytes\"\r\n"
                                  "    log entry  \"  WriteFile error = 0x57:87\\n\"\r\n"},
    {"WriteComm32 fourth failure",
     "0.000000 pid 4242 tid 7 WriteComm32 {count=2 transferred=1515870810 error=1515870810} -> {count=2 transferred=0 "
     "error=1515870810} = -1 failed: 0x6:6 (message 6) (0 us)\r\n"},
    {"WriteComm32 NULL", "0.000000 pid 4242 tid 7 WriteComm32 NULL = -1 (0 us)\r\n"},
    {"ReadComm32 receives",
     "0.000000 pid 4242 tid 7 ReadComm32 {handle=100 count=20 transferred=1515870810 error=1515870810} -> {handle=100 "
     "count=20 transferred=20 error=1515870810} = 20 (0 us)\r\n"
     "    received   0000  30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66  0123456789abcdef\r\n"
     "    received   0010  67 68 69 6a                                      ghij\r\n"},
    {"ReadComm32 times out",
     "0.000000 pid 4242 tid 7 ReadComm32 {handle=100 count=20 transferred=1515870810 "
     "error=1515870810} -> {handle=100 count=20 transferred=0 error=1515870810} = 0 (0 us)\r\n"},
    {"ReadComm32 fails",
     "0.000000 pid 4242 tid 7 ReadComm32 {handle=100 count=20 transferred=1515870810 error=1515870810} -> {handle=100 "
     "count=20 transferred=2 error=1117} = -1 failed: 0x45d:1117 (message 1117) (0 us)\r\n"
     "    received   0000  78 79                                            xy\r\n"
     "    dialog     \"Read Error\" title \"Read 20 bytes\"\r\n"},
    {"ReadComm32 NULL", "0.000000 pid 4242 tid 7 ReadComm32 NULL = -1 (0 us)\r\n"},
    {"ReadBuff32 after a read", "0.000000 pid 4242 tid 7 ReadBuff32 -> \"A\\0\\0\" = 0 (0 us)\r\n"
                                "    handed out 0000  41 00 00                                         A..\r\n"},
    {"ReadBuff32 NULL", "0.000000 pid 4242 tid 7 ReadBuff32 NULL = 0 (0 us)\r\n"},
    {"GetCommError32 clean", "0.000000 pid 4242 tid 7 GetCommError32 {id=42 inQueue=1515870810 errors=1515870810 "
                             "ok=1515870810} -> {id=42 inQueue=9 errors=0 ok=1} = 1 (0 us)\r\n"},
    {"GetCommError32 line errors", "0.000000 pid 4242 tid 7 GetCommError32 {id=42 inQueue=1515870810 errors=1515870810 "
                                   "ok=1515870810} -> {id=42 inQueue=0 errors=10 ok=1} = 1 (0 us)\r\n"},
    {"GetCommError32 fails",
     "0.000000 pid 4242 tid 7 GetCommError32 {id=42 inQueue=1515870810 errors=1515870810 ok=1515870810} -> {id=42 "
     "inQueue=0 "
     "errors=6 ok=0} = 0 failed: 0x6:6 (message 6) (0 us)\r\n"
     "    log entry  \"  GetCommError error = 0x6:6; ID=42:100\\n\"\r\n"
     "    dialog     \"GetCommError32 Error\" title \"  GetCommError error = 0x6:6; ID=42:100\\n\"\r\n"},
    {"GetCommError32 fails without a code", "0.000000 pid 4242 tid 7 GetCommError32 {id=42 inQueue=1515870810 "
                                            "errors=1515870810 ok=1515870810} -> {id=42 inQueue=0 errors=0 ok=0} = 0 "
                                            "failed: 0x0:0 (0 us)\r\n"},
    {"GetCommError32 NULL", "0.000000 pid 4242 tid 7 GetCommError32 NULL = 0 (0 us)\r\n"},
};

TEST_F(TraceFormat, EveryCallAndOutcomeOfTheTable) {
    for (const CallCase &c : AllCallCases()) {
        SCOPED_TRACE(c.name);
        remove(tracePath());
        RunCallCase(c, [this] { StartTrace(tracePath()); });
        TraceStop();
        const auto expected = kExpected.find(c.name);
        ASSERT_NE(kExpected.end(), expected) << "no expected trace for " << c.name;
        const auto before = kWrittenBefore.find(c.name);
        EXPECT_EQ((before != kWrittenBefore.end() ? before->second : "") + expected->second +
                      "0.000000 pid 4242 Sevrinport unloaded\r\n",
                  CallLines());
    }
}

// What the writer writes, the reader reads: every line of every case
// parses, each head line names the case's call, and the dump under a
// transfer holds what its record says it moved.
TEST_F(TraceFormat, TheReaderReadsEveryLineTheWriterWrites) {
    for (const CallCase &c : AllCallCases()) {
        SCOPED_TRACE(c.name);
        remove(tracePath());
        RunCallCase(c, [this] { StartTrace(tracePath()); });
        TraceStop();
        const std::string lines = FileContent(tracePath());
        RecordedLine parsed;
        uint32_t dumped = 0;
        uint32_t moved = 0;
        uint32_t number = 0;
        for (std::string::size_type at = 0, end; (end = lines.find("\r\n", at)) != std::string::npos; at = end + 2) {
            const RecordingLine line = {lines.data() + at, end - at, ++number, at};
            ReplayRefusal refusal = {};
            ASSERT_TRUE(ParseRecordedLine(line, false, &parsed, &refusal))
                << refusal.why << ": " << std::string(line.text, line.length);
            if (parsed.kind == kLineCall || parsed.kind == kLineBegun || parsed.kind == kLineDialogUp) {
                EXPECT_EQ(0, std::string(c.name).find(RecordedCallName(parsed.call)));
            }
            if (parsed.kind == kLineSent || parsed.kind == kLineReceived) dumped += parsed.byteCount;
            if (parsed.kind != kLineCall || parsed.noRecord) continue;
            if (parsed.call == kCallWrite)
                moved += TraceMovedBytes(parsed.after[kWriteCount], parsed.after[kWriteTransferred]);
            if (parsed.call == kCallRead)
                moved += TraceMovedBytes(parsed.after[kReadCount], parsed.after[kReadTransferred]);
        }
        EXPECT_EQ(moved, dumped);
    }
}

// The first line names the format, the library, the program and the
// settings file; the settings in force follow it, the dialogs' first, then
// each mapped port, quoted as the trace quotes.
TEST_F(TraceFormat, FirstLinesNameTheFormatTheFilesAndTheSettingsInForce) {
    const std::string rotation = ", past 67108864 bytes the file moves to \"" + scratchDir() + "/trace.txt.old\"";
    const std::string settingsFile = ", settings \"C:\\\\plant\\\\Sevrinport.ini\"";
    const std::string showUnset = "    settings   [Dialogs] Show not set: every dialog shows\r\n";
    const struct {
        const char *what;
        const char *destination;
        std::vector<std::array<const char *, 3>> settings;
        std::string expected;
    } cases[] = {
        {"no settings file", "trace.txt", {}, kHeader + ", no settings file" + rotation + "\r\n" + showUnset},
        {"the dialogs off and two mapped ports",
         "trace.txt",
         {{"Ports", "COM3", "rfc2217://10.0.0.5:4001"},
          {"Dialogs", "Show", "no"},
          {"Trace", "Limit", "64M"},
          {"Ports", "COM12", "socket://\"a\\b\":7"}},
         kHeader + settingsFile + rotation + "\r\n" +
             "    settings   [Dialogs] Show=\"no\"\r\n"
             "    settings   [Ports] COM3=\"rfc2217://10.0.0.5:4001\"\r\n"
             "    settings   [Ports] COM12=\"socket://\\\"a\\\\b\\\":7\"\r\n"},
        {"a map only",
         "trace.txt",
         {{"Ports", "COM7", "loop://"}},
         kHeader + settingsFile + rotation + "\r\n" + showUnset + "    settings   [Ports] COM7=\"loop://\"\r\n"},
        {"the debugger, which does not rotate",
         "debugger",
         {},
         kHeader + ", no settings file\n" + "    settings   [Dialogs] Show not set: every dialog shows\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        TraceStop();
        remove(tracePath());
        FakeTraceOutputReset();
        FakeSettingsClear();
        for (const auto &setting : c.settings) FakeSettingSet(setting[0], setting[1], setting[2]);
        StartTrace(c.destination);
        EXPECT_EQ(c.expected,
                  std::string(c.destination) == "debugger" ? FakeDebuggerOutput() : FileContent(tracePath()));
    }
}

// Times are since load, with microseconds; each call line carries its time
// at entry and how long it took.
// A path as the trace quotes it, written out here byte by byte: every
// byte past ASCII takes four characters.
std::string QuotedPath(const std::string &path) {
    std::string quoted = "\"";
    for (const unsigned char c : path) {
        char escaped[8];
        if (c == '\\') {
            quoted += "\\\\";
        } else if (c < 0x20 || c > 0x7e) {
            snprintf(escaped, sizeof escaped, "\\x%02x", c);
            quoted += escaped;
        } else {
            quoted += static_cast<char>(c);
        }
    }
    return quoted + "\"";
}

// `count` bytes of a two-byte UTF-8 letter, and one ASCII byte when odd.
std::string NonAscii(const char *letter, size_t count) {
    std::string text;
    while (text.size() + 2 <= count) text += letter;
    if (text.size() < count) text += "x";
    return text;
}

// The longest names the library takes (519 bytes, all past ASCII but the
// drive), each of which quotes four times over. Three of them (the doubles
// fix the settings file's name) fit whole in the first line, and the
// reader takes the file. A settings file of such a name too takes the
// line past its cap: the line is cut at the cap, a rotation's first line
// the same, and the file still reads.
TEST_F(TraceFormat, TheFirstLineStaysWithinItsCapWithTheLongestNonAsciiNames) {
    const std::string library = "C:\\" + NonAscii("\xc3\x9c", kTracePathSize - 1 - 3);
    const std::string program = "C:\\" + NonAscii("\xc3\x9f", kTracePathSize - 1 - 3);
    snprintf(g_fakeProcess.library, sizeof g_fakeProcess.library, "%s", library.c_str());
    snprintf(g_fakeProcess.image, sizeof g_fakeProcess.image, "%s", program.c_str());
    ASSERT_EQ(kTracePathSize - 1, strlen(g_fakeProcess.library));
    // The trace in folders of the same letters, as long as its old name
    // (".old" added) may be.
    std::string trace = scratchDir();
    const size_t longest = kTracePathSize - 1 - 4;
    while (longest - trace.size() > 250) {
        trace += "/" + NonAscii("\xc3\xa9", 200);
        ASSERT_EQ(0, mkdir(trace.c_str(), 0700)) << trace;
    }
    trace += "/" + NonAscii("\xc3\xa9", longest - trace.size() - 1 - 4) + ".txt";
    ASSERT_EQ(longest, trace.size());
    StartTrace(trace.c_str());
    // The first line again, as a rotation writes it, for a settings file
    // named as long: the header as the library composes it, cut where its
    // buffer ends.
    std::string header = g_traceState.header;
    const std::string settings = ", no settings file";
    const std::string::size_type at = header.find(settings);
    ASSERT_NE(std::string::npos, at);
    header.replace(at, settings.size(), ", settings " + QuotedPath("C:\\" + NonAscii("\xc3\xa4", 516)));
    header.resize(sizeof g_traceState.header - 1);
    memcpy(g_traceState.header, header.c_str(), header.size() + 1);
    TraceEmitFirstLines();
    TraceStop();

    const std::string written = FileContent(trace);
    const std::string::size_type again = written.find("\r\n", written.rfind("Sevrinport trace format"));
    EXPECT_EQ(kTraceMaxLine, again + 2 - written.rfind("\r\n", again - 1) - 2);
    const std::string::size_type end = written.find("\r\n");
    ASSERT_NE(std::string::npos, end);
    EXPECT_LE(end + 2, kTraceMaxLine);
    RecordedLine first;
    ReplayRefusal refusal = {};
    ASSERT_TRUE(ParseRecordedLine({written.data(), end, 1, 0}, false, &first, &refusal)) << refusal.why;
    FirstLineParts parts;
    ASSERT_TRUE(SplitFirstLine(first.entry, first.entryLength, &parts));
    const auto part = [&parts](TraceFirstPart p) { return std::string(parts.text[p], parts.length[p]); };
    EXPECT_EQ(" " + QuotedPath(library), part(kFirstLibrary).substr(part(kFirstLibrary).rfind(' ')));
    EXPECT_EQ("program " + QuotedPath(program), part(kFirstProgram));
    EXPECT_EQ("past 67108864 bytes the file moves to " + QuotedPath(trace + ".old"), part(kFirstRotation));

    std::unique_ptr<SessionSearchSpace> space(new SessionSearchSpace());
    ReplayFile file = NULL;
    ASSERT_EQ(0u, ReplayFileOpen(trace.c_str(), &file));
    bool handWritten = true;
    uint32_t lines = 0;
    EXPECT_TRUE(CheckRecording(file, space.get(), &handWritten, &lines, &refusal)) << refusal.why;
    ReplayFileClose(file);
}

TEST_F(TraceFormat, TimesAreSinceLoadWithTheCallsDuration) {
    StartTrace(tracePath());
    g_fakeProcess.clock += 3723456789ull; // an hour, two minutes and 3.456789 s on
    g_fakeProcess.clockStep = 250;
    g_fakeProcess.threadId = 4711;
    EXPECT_EQ(0, WriteBuff32("x"));
    EXPECT_EQ("3723.456789 pid 4242 tid 4711 WriteBuff32 \"x\" = 0 (250 us)\r\n", CallLines());
}

// Sixteen bytes a row, the last one shorter, the printable ones beside.
TEST_F(TraceFormat, BytesComeAsAHexDumpOfSixteenARow) {
    std::string source;
    for (int i = 0; i < 33; ++i) source += static_cast<char>(i % 2 ? 0x7e + i : 0x20 + i);
    OpenPort(1);
    WriteBuff32(source.c_str());
    StartTrace(tracePath());
    CommIoParams p = {0, 0, 33, 0, 0};
    ASSERT_EQ(33, WriteComm32(&p));
    const std::string lines = CallLines();
    const std::string dump = lines.substr(lines.find("\r\n    sent") + 2);
    EXPECT_EQ("    sent       0000  20 7f 22 81 24 83 26 85 28 87 2a 89 2c 8b 2e 8d   .\".$.&.(.*.,...\r\n"
              "    sent       0010  30 8f 32 91 34 93 36 95 38 97 3a 99 3c 9b 3e 9d  0.2.4.6.8.:.<.>.\r\n"
              "    sent       0020  40                                               @\r\n",
              dump);
}

// A driver that reports more than it was asked moved no more than the
// staging buffer holds: the dump stops at its 1024 bytes, 64 rows.
TEST_F(TraceFormat, ADumpStopsAtTheStagingBufferWhateverTheDriverReports) {
    const std::string staged(1024, 'w');
    for (const bool writing : {true, false}) {
        SCOPED_TRACE(writing ? "WriteComm32" : "ReadComm32");
        TraceStop();
        remove(tracePath());
        ResetLibraryState();
        OpenPort(1);
        WriteBuff32(staged.c_str());
        FakeDeviceFeed(staged.data(), static_cast<uint32_t>(staged.size()));
        StartTrace(tracePath());
        FakeDevicePush(writing ? kFakeWrite : kFakeRead, FakePartial(4096));
        CommIoParams p = {100, 0, 1024, 0, 0};
        EXPECT_EQ(4096, writing ? WriteComm32(&p) : ReadComm32(&p));
        const std::string lines = CallLines();
        const std::string row = writing ? "\r\n    sent       " : "\r\n    received   ";
        EXPECT_EQ(64, CountOf(lines, row)) << lines.size();
        EXPECT_NE(std::string::npos, lines.find(row + "03f0  77 77")) << lines.size();
    }
}

// A traced text is exact and on one line: the backslash and the quote are
// escaped like the characters that are not printable.
TEST_F(TraceFormat, TracedStringsEscapeTheBackslashTheQuoteAndControlCharacters) {
    const struct {
        const char *staged, *traced;
    } cases[] = {
        {"C:\\plant\\line3", "\"C:\\\\plant\\\\line3\""},
        {"say \"W\"\r\n", "\"say \\\"W\\\"\\r\\n\""},
        {"\t\x7f\x1b~", "\"\\t\\x7f\\x1b~\""},
    };
    StartTrace(tracePath());
    std::string expected;
    for (const auto &c : cases) {
        WriteBuff32(c.staged);
        expected += std::string("0.000000 pid 4242 tid 7 WriteBuff32 ") + c.traced + " = 0 (0 us)\r\n";
    }
    EXPECT_EQ(expected, CallLines());
}

// A dialog or log entry outside any call (none of the library's) still
// reaches the trace, on its own line.
TEST_F(TraceFormat, LogEntryOutsideACallStandsOnItsOwn) {
    StartTrace(tracePath());
    WriteLogEntry("  by itself\n");
    EXPECT_EQ("    log entry  \"  by itself\\n\"\r\n", CallLines());
}

} // namespace
