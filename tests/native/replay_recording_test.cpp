// The recording as data: what a replay refuses to open (with the line and
// the reason in one log entry), and which session of a trace it plays.
#include "support/replay_test.h"

#include "device/refusal_memo.h"
#include "replay/recorded_session.h"
#include "replay/replay_file_fake.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

using oracle::Recording;

namespace {

const char kFirstLine[] = "0.000010 pid 4100 Sevrinport trace format 2, library 4.0.0.6 32-bit \"C:\\\\App\\\\S.dll\", "
                          "program \"C:\\\\App\\\\a.exe\", loaded 2026-01-01 08:00:00.000 local time, no settings file";

std::string Lines(std::initializer_list<std::string> lines) {
    std::string text;
    for (const std::string &l : lines) text += l + "\r\n";
    return text;
}

// The text as Notepad's "Unicode" saves it: UTF-16, low byte first.
std::string Utf16(const std::string &ascii) {
    std::string wide;
    for (char c : ascii) wide += std::string(1, c) + '\0';
    return wide;
}

const std::string kOpen =
    "0.001000 pid 4100 tid 36 OpenComm32 {portNumber=7 handle=0} -> {portNumber=7 handle=96} = 96 (50 us)";
const std::string kWrite5 = "0.002000 pid 4100 tid 36 WriteComm32 {count=5 transferred=0 error=0} -> {count=5 "
                            "transferred=5 error=0} = 5 (9 us)";

struct Refused {
    const char *name;
    std::string text;
    uint32_t line;
    const char *why;
};

// Each a small file that a careless edit, a cut copy or another program's
// file could leave; every one refused at open, where it goes wrong.
const Refused kRefused[] = {
    {"empty", "", 1, "the file is empty"},
    {"the format before versions",
     Lines({"0.000021 Sevrinport 4.0.0.6 32-bit trace of C:\\App\\a.exe, process 32, loaded 2026-12-23 02:04:10.150 "
            "local time; past 67108864 bytes the file moves to C:\\t.txt.old"}),
     1, "a trace of the format before versions, which names no process: a replay needs trace format 2"},
    {"a later format", Lines({"0.000010 pid 4100 Sevrinport trace format 3, library 5.0"}), 1,
     "trace format 3: this library replays trace format 2"},
    {"not a trace at all", Lines({"[Ports]", "COM7=loop://"}), 1, "the line begins neither with four blanks"},
    {"first line is a call", Lines({kOpen}), 1, "the first line does not name the trace's format"},
    {"cut last line", Lines({kFirstLine, kOpen}) + kWrite5.substr(0, 40), 3,
     "the line is cut: the file ends before its CR LF"},
    {"line feeds alone", std::string(kFirstLine) + "\n" + kOpen + "\n", 1,
     "the line ends in a line feed without a carriage return"},
    {"binary junk",
     Lines({kFirstLine, std::string("\x7f"
                                    "ELF\x01\x01\x01\0\0\0",
                                    10)}),
     2, "the line holds a control byte (binary data?) at column 1"},
    {"binary with line feeds", std::string("\x01\x02\x03\n\x04\n", 6), 1,
     "the line holds a control byte (binary data?) at column 1"},
    {"UTF-16 without its mark", Utf16("Sevrinport trace format 2, hand-written\r\n"), 1,
     "the line holds a control byte (binary data?) at column 2"},
    {"UTF-16 with its mark", "\xff\xfe" + Utf16("Sevrinport trace format 2, hand-written\r\n"), 1,
     "the file is UTF-16 (Notepad's \"Unicode\"): a recording is saved as UTF-8 or ANSI"},
    {"a hand-written device with a UTF-8 mark",
     "\xef\xbb\xbf" + Lines({"Sevrinport trace format 2, hand-written", "    sent       \"W\\r\""}), 1,
     "the file begins with a UTF-8 byte order mark: save it as UTF-8 without one (Notepad: \"UTF-8\", not \"UTF-8 "
     "with BOM\") or as ANSI"},
    {"a megabyte line", Lines({kFirstLine, "    settings   " + std::string(1 << 20, 'x')}), 2,
     "the line is longer than the trace writes (8192 bytes with its CR LF)"},
    {"one byte too long", Lines({kFirstLine, "    settings   " + std::string(8192 - 2 - 15 + 1, 'x')}), 2,
     "the line is longer than the trace writes"},
    {"dump short of its count",
     Lines({kFirstLine, kOpen, kWrite5, "    sent       0000  48 65 6c                                         Hel"}),
     3, "WriteComm32 moved 5 bytes, and the dump under it holds 3"},
    {"dump beyond its count",
     Lines(
         {kFirstLine, kOpen, kWrite5, "    sent       0000  48 65 6c 6c 6f 21                                Hello!"}),
     4, "the dump holds more than the 5 bytes its call moved"},
    {"dump rows out of order",
     Lines({kFirstLine, kOpen, kWrite5, "    sent       0010  48 65 6c 6c 6f                                   Hello"}),
     4, "the dump row's offset is 16, where 0 was due"},
    {"dump bytes out of their columns",
     Lines({kFirstLine, kOpen, kWrite5, "    sent       0000  48 65 6c 6c 6f  Hello"}), 4,
     "the dump row is not \"OOOO  XX XX ...\""},
    {"received under a write",
     Lines({kFirstLine, kOpen, kWrite5, "    received   0000  48 65 6c 6c 6f                                   Hello"}),
     4, "a \"received\" row that is not under a ReadComm32 given a record"},
    {"a slot renamed",
     Lines({kFirstLine,
            "0.001000 pid 4100 tid 36 OpenComm32 {port=7 handle=0} -> {portNumber=7 handle=96} = 96 (50 us)"}),
     2, "the call's record is not \"{slots} -> {slots}\""},
    {"a slot out of range",
     Lines({kFirstLine, "0.001000 pid 4100 tid 36 OpenComm32 {portNumber=2147483648 handle=0} -> "
                        "{portNumber=7 handle=96} = 96 (50 us)"}),
     2, "the call's record is not"},
    {"a code whose two forms differ",
     Lines({kFirstLine, "0.001000 pid 4100 tid 36 OpenComm32 {portNumber=7 handle=0} -> {portNumber=7 handle=-1} = -1 "
                        "failed: 0x2:3 The system cannot find the file specified. (50 us)"}),
     2, "the failure's code differs in its hexadecimal and decimal forms"},
    {"no duration",
     Lines(
         {kFirstLine, "0.001000 pid 4100 tid 36 OpenComm32 {portNumber=7 handle=0} -> {portNumber=7 handle=96} = 96"}),
     2, "the call line does not end in its duration"},
    {"a call the library does not have",
     Lines({kFirstLine, "0.001000 pid 4100 tid 36 FormatDisk32 {drive=3} -> {drive=3} = 1 (5 us)"}), 2,
     "the line names no call of the library after its thread"},
    {"no process", Lines({kFirstLine, "0.001000 tid 36 CloseComm32 {handle=96} -> {handle=96} = 1 (5 us)"}), 2,
     "the line does not name its process"},
    {"a string with an unknown escape", Lines({kFirstLine, "0.001000 pid 4100 tid 36 WriteBuff32 \"W\\q\" = 0 (1 us)"}),
     2, "the buffer call's string is not a quoted text"},
    {"hand-written, a head line", Lines({"Sevrinport trace format 2, hand-written", "    sent       \"W\\r\"", kOpen}),
     3, "a hand-written device holds only lines under its first"},
    {"hand-written, half a byte", Lines({"Sevrinport trace format 2, hand-written", "    sent       57 0"}), 2,
     "the bytes are neither quoted text nor two hexadecimal digits each"},
    {"hand-written, an open quote", Lines({"Sevrinport trace format 2, hand-written", "    received   \"12.5 kg"}), 2,
     "the quoted text is not closed"},
};

} // namespace

TEST_F(ReplayTest, RefusesEveryMalformedRecordingAtItsLine) {
    for (const Refused &c : kRefused) {
        SCOPED_TRACE(c.name);
        remove(oracle::kLogFile);
        // Each case as a process of its own: a refusal told already is not
        // told again.
        ForgetRefusals();
        ASSERT_TRUE(oracle::WriteWholeFile("line3.txt", c.text));
        EXPECT_EQ(kErrorNotARecording, OpenFile("line3.txt"));
        const std::string entry = ReadLogFile();
        const std::string head = "  Replay of \"line3.txt\" refused at line " + std::to_string(c.line) + ": ";
        EXPECT_EQ(0u, entry.find(head)) << entry;
        EXPECT_NE(std::string::npos, entry.find(c.why)) << entry;
        EXPECT_EQ(entry.size() - 2, entry.find("\r\n")) << "one entry, one line";
        EXPECT_EQ(0, FakeReplayFilesOpen()) << "a refused recording is closed again";
    }
}

namespace {

void SaveText(const std::string &text) { ASSERT_TRUE(oracle::WriteWholeFile("line3.txt", text)); }

struct Checked {
    bool whole;
    bool handWritten;
    uint32_t lines;
    ReplayRefusal refusal;
    std::string firstWords;
};

// The file checked as the port checker checks it, with no session chosen.
Checked CheckSaved() {
    std::unique_ptr<SessionSearchSpace> space(new SessionSearchSpace());
    Checked c = {};
    ReplayFile file = NULL;
    if (ReplayFileOpen("line3.txt", &file) != 0) return c;
    c.whole = CheckRecording(file, space.get(), &c.handWritten, &c.lines, &c.refusal);
    ReplayFileClose(file);
    if (c.whole && !c.handWritten) {
        RecordingLine line;
        ReplayFileOpen("line3.txt", &file);
        StartRecordingLines(&space->lines, file, 0, 1);
        if (NextRecordingLine(&space->lines, &line, &c.refusal) == kLineRead &&
            ParseRecordedLine(line, false, &space->line, &c.refusal))
            c.firstWords.assign(space->line.entry, space->line.entryLength);
        ReplayFileClose(file);
    }
    return c;
}

} // namespace

// The check without a session refuses what an open refuses, at the same
// line, and takes a file whole that holds no session at all.
TEST_F(ReplayTest, ChecksARecordingWithoutChoosingASession) {
    for (const Refused &c : kRefused) {
        SCOPED_TRACE(c.name);
        SaveText(c.text);
        const Checked checked = CheckSaved();
        EXPECT_FALSE(checked.whole);
        EXPECT_EQ(kErrorNotARecording, checked.refusal.code);
        EXPECT_EQ(c.line, checked.refusal.line);
        EXPECT_NE(nullptr, strstr(checked.refusal.why, c.why)) << checked.refusal.why;
    }
    EXPECT_EQ(0, FakeReplayFilesOpen());

    SaveText(Lines({kFirstLine, "0.001000 pid 4100 tid 36 CloseComm32 {handle=96} -> {handle=96} = 0 failed: 0x6:6 "
                                "The handle is invalid. (5 us)"}));
    Checked noSession = CheckSaved();
    EXPECT_TRUE(noSession.whole) << noSession.refusal.why;
    EXPECT_FALSE(noSession.handWritten);
    EXPECT_EQ(2u, noSession.lines);
    EXPECT_EQ(0u, noSession.firstWords.find("library 4.0.0.6 32-bit ")) << noSession.firstWords;
    EXPECT_NE(std::string::npos, noSession.firstWords.find(", no settings file")) << noSession.firstWords;

    SaveText(Lines({"Sevrinport trace format 2, hand-written", "    sent       \"W\\r\"", "    received   \"\""}));
    const Checked hand = CheckSaved();
    EXPECT_TRUE(hand.whole) << hand.refusal.why;
    EXPECT_TRUE(hand.handWritten);
    EXPECT_EQ(3u, hand.lines);
}

// The longest line the trace writes is taken: the limit is not one short.
TEST_F(ReplayTest, TakesALineOfTheLongestLengthTheTraceWrites) {
    Recording r;
    r.Line("    settings   " + std::string(8192 - 2 - 15, 'x')).Open(7, 96).Write("W\r").Read("12.5 kg\r\n").Close(96);
    ASSERT_EQ(0u, Open(r));
    EXPECT_EQ("W\r", Write("W\r").bytes);
    EXPECT_EQ("12.5 kg\r\n", Read(64).bytes);
}

TEST_F(ReplayTest, RefusesAFileItCannotOpenOrRead) {
    EXPECT_EQ(2u, OpenFile("missing.txt"));
    EXPECT_EQ("  Replay of \"missing.txt\" refused: the file cannot be opened (error 2)\r\n", ReadLogFile());

    // Past the reader's first helping of the file, so that it fails on the way.
    Recording r;
    for (int i = 0; i < 100; ++i) r.Line("    settings   " + std::string(400, 's'));
    r.Open(7, 96).Write("W\r").Read("12.5 kg\r\n").Close(96);
    FakeReplayFileFailPast(30000, 23);
    EXPECT_EQ(23u, Open(r));
    FakeReplayFileReset();
    const std::string entry = ReadLogFile();
    EXPECT_NE(std::string::npos, entry.find(": the file could not be read (error 23)\r\n")) << entry;
    EXPECT_EQ(std::string::npos, entry.find("refused at line 1:")) << entry;
}

// A FIFO (with a writer that holds it and says nothing, and with none) and
// a folder: each refused at once as no file, never opened to wait on it or
// read from it. An open that waits is ended by the test's own writer.
TEST_F(ReplayTest, RefusesWhatIsNoFileWithoutWaitingOnIt) {
    ASSERT_EQ(0, mkfifo("fifo", 0600));
    ASSERT_EQ(0, mkdir("folder", 0700));
    const struct {
        const char *path;
        bool held;
    } cases[] = {{"fifo", true}, {"fifo", false}, {"folder", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.held ? ", held by a writer" : ""));
        remove(oracle::kLogFile);
        ForgetRefusals();
        const int writer = c.held ? open("fifo", O_RDWR | O_NONBLOCK) : -1;
        std::atomic<bool> done(false);
        uint32_t code = 0;
        std::thread opener([&] {
            code = OpenFile(c.path);
            done = true;
        });
        for (int ms = 0; ms < 2000 && !done; ms += 10) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(done.load()) << "the open waits on its far end";
        if (!done) {
            const int unblock = open("fifo", O_WRONLY | O_NONBLOCK);
            if (unblock != -1) close(unblock);
        }
        if (writer != -1) close(writer);
        opener.join();
        EXPECT_EQ(kErrorNotAFile, code);
        EXPECT_EQ("  Replay of \"" + std::string(c.path) +
                      "\" refused: it is no file but a port, a pipe or another device: only a file is replayed\r\n",
                  ReadLogFile());
    }
}

// Which session a replay plays, told apart by what its device answers.
TEST_F(ReplayTest, PlaysTheSessionItIsAskedFor) {
    Recording r(4100);
    r.Open(3, 90).Write("A3").Read("a3", -1, 90).Close(90);
    r.Open(7, -1).Open(7, 96).Write("A7").Read("first").Close(96);
    r.Open(7, 97).Write("A7").Read("second", -1, 97).Close(97);
    r.Process(5200).Open(7, 120).Write("A7").Read("other process", -1, 120).Unloaded();
    r.Process(4100).Open(7, 130).Write("A7").Read("pid used again", -1, 130);
    ASSERT_TRUE(r.SaveAs("line3.txt"));

    struct Case {
        const char *options;
        int32_t port;
        const char *answer;
    } cases[] = {
        {"", 7, "first"}, // the failed open before it is passed over
        {"session=2", 7, "second"}, {"process=5200", 7, "other process"}, {"port=3", 7, "a3"}, {"", 3, "a3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_EQ(0u, OpenFile("line3.txt", c.options, c.port));
        const std::string asked = c.port == 3 || std::string(c.options) == "port=3" ? "A3" : "A7";
        EXPECT_EQ(asked, Write(asked).bytes);
        EXPECT_EQ(c.answer, Read(64).bytes);
    }
    EXPECT_EQ("", ReadLogFile());
    // The id used again is another process: its session is not the first's third.
    EXPECT_EQ(kErrorNoSession, OpenFile("line3.txt", "session=3", 7));
    EXPECT_NE(std::string::npos, ReadLogFile().find("process 4100 opened COM7 successfully 2 times, fewer than asked"))
        << ReadLogFile();
}

TEST_F(ReplayTest, RefusesASessionTheTraceDoesNotHold) {
    Recording r(4100);
    r.Open(7, -1, 5).Open(3, 90).Close(90);
    r.Process(5200).Open(4, 120).Unloaded();
    ASSERT_TRUE(r.SaveAs("line3.txt"));
    struct Case {
        const char *options;
        int32_t port;
        const char *why;
    } cases[] = {
        {"", 7, "refused at line 3: every open of COM7 in process 4100 failed, the first with code 5"},
        {"session=2", 3, "refused: process 4100 opened COM3 successfully 1 times, fewer than asked"},
        {"", 4, "refused: process 4100 never opened COM4; process 5200 did (process=)"},
        {"process=77", 7, "refused: the trace holds no process 77"},
        {"", 9, "refused: process 4100 never opened COM9"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.why);
        remove(oracle::kLogFile);
        EXPECT_EQ(kErrorNoSession, OpenFile("line3.txt", c.options, c.port));
        EXPECT_NE(std::string::npos, ReadLogFile().find(c.why)) << ReadLogFile();
    }
}

TEST(ReplayOptionsTest, TakesItsOptionsAndRefusesTheRest) {
    ReplayOptions o;
    ReplayRefusal why;
    ASSERT_TRUE(ParseReplayOptions("timing=recorded&on_divergence=fail&process=12&session=2&port=3&read_timeout_ms=0",
                                   &o, &why));
    EXPECT_TRUE(o.recordedTiming);
    EXPECT_TRUE(o.failOnDivergence);
    EXPECT_EQ(12u, o.process);
    EXPECT_EQ(2u, o.session);
    EXPECT_EQ(3, o.port);
    EXPECT_EQ(0u, o.readTimeoutMs);
    ASSERT_TRUE(ParseReplayOptions(NULL, &o, &why));
    EXPECT_FALSE(o.recordedTiming);
    EXPECT_EQ(kNoReadTimeout, o.readTimeoutMs);

    const char *refused[] = {"timing=slow",
                             "session=0",
                             "port=",
                             "read_timeout_ms=86400001",
                             "speed=2",
                             "timing=fast&timing=fast",
                             "process=4294967296",
                             "&",
                             "session=1x"};
    for (const char *query : refused) {
        SCOPED_TRACE(query);
        EXPECT_FALSE(ParseReplayOptions(query, &o, &why));
        EXPECT_EQ(kErrorBadReplayOptions, why.code);
    }
}
