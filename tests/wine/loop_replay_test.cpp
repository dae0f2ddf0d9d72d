// loop:// and replay:// ports through the real DLL: a copy of it in a
// scratch folder with a Sevrinport.ini beside it. The numbers mapped are
// ones the environment puts no device behind, so nothing here can reach a
// pseudo-terminal; the recordings are made by the test.
#include <gtest/gtest.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "oracles/full_size_recording.h"
#include "oracles/recording.h"
#include "support/process_usage.h"
#include "support/scratch_directory.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/sevrinport_binding.h"
#include "winsupport/wine_ports.h"

namespace {

const int kLoopPort = kUnmappedPort;
const int kReplayPort = kRefusedPort;

bool WriteWhole(const std::string &name, const std::string &content) {
    FILE *f = fopen(name.c_str(), "wb");
    if (f == NULL) return false;
    const bool whole = fwrite(content.data(), 1, content.size(), f) == content.size();
    return fclose(f) == 0 && whole;
}

double Seconds(const LARGE_INTEGER &from, const LARGE_INTEGER &to) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(to.QuadPart - from.QuadPart) / static_cast<double>(frequency.QuadPart);
}

double Now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    LARGE_INTEGER zero = {};
    return Seconds(zero, now);
}

} // namespace

class MappedKindsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scratch_.Enter()); }
    void TearDown() override {
        library_.Unload();
        dialogs_.Stop();
        SetEnvironmentVariableA("SEVRINPORT_TRACE", NULL);
        scratch_.Leave();
    }

    // Loads a copy of the DLL beside `ini`, with the trace into `trace`
    // when one is given.
    void Load(const std::string &ini, const char *trace = NULL) {
        const std::string copy = scratch_.path() + "\\Sevrinport.dll";
        ASSERT_TRUE(CopyFileA(SevrinportBesideProgram().c_str(), copy.c_str(), FALSE));
        ASSERT_TRUE(WriteWhole(scratch_.path() + "\\Sevrinport.ini", ini));
        SetEnvironmentVariableA("SEVRINPORT_TRACE", trace);
        ASSERT_TRUE(dialogs_.Start());
        ASSERT_TRUE(library_.Load(copy)) << library_.error();
    }

    int32_t Open(int port) {
        OpenCommParams p = {port, 0, 0, 0};
        return dll().OpenComm32(&p);
    }
    int32_t Close(int32_t handle) {
        CloseCommParams p = {handle};
        return dll().CloseComm32(&p);
    }
    int32_t Write(int32_t handle, const std::string &bytes, int32_t *error = NULL) {
        dll().WriteBuff32(bytes.c_str());
        CommIoParams io = {handle, 0, static_cast<int32_t>(bytes.size()), 0, 0};
        const int32_t result = dll().WriteComm32(&io);
        if (error != NULL) *error = io.error;
        return result;
    }
    // Up to count bytes, in reads of what ReadBuff32 hands out at a time;
    // ends at the first read that gives none.
    std::string Read(int32_t handle, int32_t count) {
        std::string got;
        while (got.size() < static_cast<size_t>(count)) {
            const int32_t left = count - static_cast<int32_t>(got.size());
            CommIoParams io = {handle, 0, left < SEVRINPORT_READBUFF_SIZE ? left : SEVRINPORT_READBUFF_SIZE, 0, 0};
            const int32_t n = dll().ReadComm32(&io);
            if (n <= 0) break;
            char text[SEVRINPORT_READBUFF_SIZE] = {};
            dll().ReadBuff32(text);
            got.append(text, static_cast<size_t>(n));
        }
        return got;
    }
    // Request and answer, n times; the seconds it took, or -1 at the first
    // answer that is not `answer`.
    double Exchange(int32_t handle, const std::string &request, const std::string &answer, uint64_t n) {
        const double start = Now();
        for (uint64_t i = 0; i < n; ++i) {
            if (Write(handle, request) != static_cast<int32_t>(request.size())) return -1;
            if (Read(handle, static_cast<int32_t>(answer.size())) != answer) return -1;
        }
        return Now() - start;
    }
    const SevrinportCalls &dll() const { return library_.calls(); }
    std::string Log() const {
        std::string content;
        ReadWholeFile(scratch_.path() + "\\" + kLogFileName, &content);
        return content;
    }

    ScratchDirectory scratch_;
    DialogWatcher dialogs_;
    SevrinportLibrary library_;
};

static std::string Entry(int port, const std::string &target) {
    return "COM" + std::to_string(port) + "=" + target + "\r\n";
}

// A write past the queue's free space takes what fits, as a local port whose
// write time-out ended it: the count, no dialog, no log entry, and the
// trace's line under the write; nothing taken is lost.
TEST_F(MappedKindsTest, LoopWritePastTheQueueTakesThePartialWritePath) {
    Load("[Ports]\r\n" + Entry(kLoopPort, "loop://"), "trace.txt");
    const int32_t handle = Open(kLoopPort);
    ASSERT_GT(handle, 0);
    std::string all;
    for (int i = 0; i < 4; ++i) {
        const std::string chunk(1000, static_cast<char>('a' + i));
        ASSERT_EQ(1000, Write(handle, chunk));
        all += chunk;
    }
    int32_t error = -7;
    EXPECT_EQ(96, Write(handle, std::string(300, 'z'), &error));
    EXPECT_EQ(0, error);
    all += std::string(96, 'z');
    EXPECT_EQ(0, Write(handle, "more", &error)) << "a full queue takes nothing, and that is no failure";
    std::string back;
    while (back.size() < all.size()) back += Read(handle, 1024);
    EXPECT_EQ(all, back);
    EXPECT_NE(0, Close(handle));
    EXPECT_TRUE(dialogs_.Take().empty());
    EXPECT_EQ("", Log());
    std::string trace;
    ASSERT_TRUE(ReadWholeFile("trace.txt", &trace));
    EXPECT_NE(std::string::npos, trace.find("\r\n    loop       \"loop://\", a loopback plug inside the library\r\n"));
    EXPECT_NE(std::string::npos, trace.find("\r\n    loop       queue full: took 96 of 300 bytes, 4096 waiting\r\n"));
    EXPECT_NE(std::string::npos, trace.find("\r\n    loop       queue full: took 0 of 4 bytes, 4096 waiting\r\n"));
}

// One byte of the application's differs from the recording: one log entry
// names it; silent by default, the documented code with on_divergence=fail.
TEST_F(MappedKindsTest, ReplayDivergenceNamesTheByteAndFailsWithItsCodeWhenAsked) {
    oracle::Recording scale;
    scale.Open(kReplayPort, 96).Write("W\r").Read("ST,GS,  12.5 kg\r\n").Close(96);
    ASSERT_TRUE(scale.SaveAs("scale.txt"));
    // The log quotes the path with C escapes.
    std::string quoted;
    for (char c : scratch_.path()) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
    const std::string diverged =
        "  Replay of \"" + quoted +
        "\\\\scale.txt\" diverged at byte 0 of the session: recorded 0x57 \"W\", sent 0x50 \"P\", "
        "in write 1 of the replay (2 bytes), recorded at line 4";
    const struct {
        const char *options;
        int32_t writeResult;
        int32_t writeError;
        const char *after;
    } cases[] = {
        {"?read_timeout_ms=100", 2, 0, "; the device is silent from here\r\n"},
        {"?read_timeout_ms=100&on_divergence=fail", -1, 13, "; its calls fail from here with 0xd:13\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        library_.Unload();
        dialogs_.Stop();
        DeleteFileA(kLogFileName);
        Load("[Dialogs]\r\nShow=no\r\n[Ports]\r\n" + Entry(kReplayPort, std::string("replay://scale.txt") + c.options));
        const int32_t handle = Open(kReplayPort);
        ASSERT_GT(handle, 0);
        int32_t error = -7;
        EXPECT_EQ(c.writeResult, Write(handle, "P\r", &error));
        EXPECT_EQ(c.writeError, error);
        EXPECT_EQ("", Read(handle, 64)) << "the answer to the recorded request never comes";
        EXPECT_NE(0, Close(handle));
        const std::string log = Log();
        EXPECT_NE(std::string::npos, log.find(diverged + c.after)) << log;
        EXPECT_EQ(log.find("diverged"), log.rfind("diverged")) << "one entry";
    }
}

// timing=recorded: the answers keep the recorded gaps between the reads that
// returned data, within 60 ms late and never early.
TEST_F(MappedKindsTest, ReplayWithRecordedTimingKeepsTheGaps) {
    oracle::Recording r;
    r.Open(kReplayPort, 96);
    const uint64_t starts[] = {100000, 400000, 900000}; // 300 ms, then 500 ms
    for (uint64_t us : starts) r.At(us - 1000, 100).Write("?\r").At(us, 100).Read("!\r\n");
    r.Close(96);
    ASSERT_TRUE(r.SaveAs("timed.txt"));
    Load("[Ports]\r\n" + Entry(kReplayPort, "replay://timed.txt?timing=recorded"));
    const int32_t handle = Open(kReplayPort);
    ASSERT_GT(handle, 0);
    std::vector<double> arrived;
    for (size_t i = 0; i < 3; ++i) {
        Write(handle, "?\r");
        EXPECT_EQ("!\r\n", Read(handle, 3));
        arrived.push_back(Now());
    }
    for (size_t i = 1; i < 3; ++i) {
        const double recorded = static_cast<double>(starts[i] - starts[i - 1]) / 1e6;
        const double gap = arrived[i] - arrived[i - 1];
        printf("[ timing   ] gap %zu: recorded %.3f s, replayed %.3f s\n", i, recorded, gap);
        EXPECT_GE(gap, recorded - 0.005);
        EXPECT_LE(gap, recorded + 0.060);
    }
    EXPECT_NE(0, Close(handle));
}

// The recording overwritten in place after the open, its 16-byte answer's
// dump grown to 70 rows: the replay hands out none of it, goes silent, and
// says the recording changed. The file is shared with writers, so the
// rewrite reaches the DLL's open handle as it would from another program.
TEST_F(MappedKindsTest, ReplayOfARecordingChangedAfterItsOpenHandsOutNoMoreThanWasRecorded) {
    oracle::Recording r;
    const std::string answer = "0123456789abcdef";
    r.Open(kReplayPort, 96).Write("?").Read(answer, 1024).Write(std::string(1024, 'w'));
    r.Read(std::string(1024, 'r')).Close(96);
    ASSERT_TRUE(r.SaveAs("changed.txt"));
    Load("[Ports]\r\n" + Entry(kReplayPort, "replay://changed.txt?read_timeout_ms=50"));
    const int32_t handle = Open(kReplayPort);
    ASSERT_GT(handle, 0);

    std::string grown = r.Text();
    const size_t row = grown.find("    received   0000");
    const size_t afterRow = grown.find("\r\n", row) + 2;
    const std::string rows = oracle::Recording::DumpRows("received", answer + std::string(1100, 'x'));
    grown.insert(afterRow, rows.substr(rows.find("\r\n") + 2));
    ASSERT_TRUE(WriteWhole("changed.txt", grown));

    EXPECT_EQ(1, Write(handle, "?"));
    size_t handedOut = 0;
    for (int i = 0; i < 8; ++i) {
        CommIoParams io = {handle, 0, SEVRINPORT_BUFFER_SIZE, 0, 0};
        const int32_t n = dll().ReadComm32(&io);
        if (n > 0) handedOut += static_cast<size_t>(n);
    }
    EXPECT_EQ(0u, handedOut);
    EXPECT_NE(0, Close(handle));
    EXPECT_NE(std::string::npos, Log().find("changed.txt\" ended: the recording changed since the open, at line 8"))
        << Log();
}

// What is no file is refused at once, before a byte of it is read: a port
// whose far end says nothing (cable "a", named as a whole path and, as a
// map entry may name it, relative) and a pipe whose server holds it open.
TEST_F(MappedKindsTest, ReplayOfAPortOrAPipeIsRefusedAtOnce) {
    const HANDLE server = CreateNamedPipeA("\\\\.\\pipe\\sevrinport-silent", PIPE_ACCESS_OUTBOUND, PIPE_TYPE_BYTE, 1,
                                           4096, 4096, 0, NULL);
    ASSERT_NE(INVALID_HANDLE_VALUE, server);
    const std::string cable = "COM" + std::to_string(kCablePort);
    const std::string paths[] = {"\\\\.\\" + cable, cable, "\\\\.\\pipe\\sevrinport-silent"};
    for (const std::string &path : paths) {
        SCOPED_TRACE(path);
        library_.Unload();
        dialogs_.Stop();
        DeleteFileA(kLogFileName);
        Load("[Dialogs]\r\nShow=no\r\n[Ports]\r\n" + Entry(kReplayPort, "replay://" + path));
        const double start = Now();
        EXPECT_EQ(-1, Open(kReplayPort));
        EXPECT_EQ(222u, GetLastError());
        EXPECT_LT(Now() - start, 2.0);
        const std::string log = Log();
        EXPECT_NE(
            std::string::npos,
            log.find("\" refused: it is no file but a port, a pipe or another device: only a file is replayed\r\n"))
            << log;
    }
    CloseHandle(server);
}

// A recording at the rotation limit, generated here: played to its end in
// flat memory and handles, and no slower than the same exchanges on the
// local loopback port (the pseudo-terminal that echoes). loop://, which
// only copies bytes, is timed beside it for the figures.
TEST_F(MappedKindsTest, ReplayOfAFullSizeRecordingIsFlatAndFasterThanTheLocalLoopbackPort) {
    const std::string request = "READ CHANNEL 3\r\n";
    const std::string answer = "CH3 +0001234.5678 mV OK\r\n";
    oracle::FullSizeRecording made;
    ASSERT_TRUE(oracle::WriteFullSizeRecording("big.txt", kReplayPort, request, answer, &made));
    printf("[ replay   ] %llu bytes, %llu calls (%llu exchanges)\n", static_cast<unsigned long long>(made.bytes),
           static_cast<unsigned long long>(made.Calls()), static_cast<unsigned long long>(made.exchanges));
    ::testing::Test::RecordProperty("calls", static_cast<int>(made.Calls()));
    Load("[Ports]\r\n" + Entry(kReplayPort, "replay://big.txt") + Entry(kLoopPort, "loop://"));

    // The loopback, given the answer to echo: as many bytes each way in as
    // many calls as the replay takes.
    int32_t handle = Open(kLoopPort);
    ASSERT_GT(handle, 0);
    const double loopSeconds = Exchange(handle, answer, answer, made.exchanges);
    ASSERT_GE(loopSeconds, 0);
    EXPECT_NE(0, Close(handle));

    // The kind's own lock is made at its first open and kept: a first open
    // and close leave it behind before anything is counted.
    handle = Open(kReplayPort);
    ASSERT_GT(handle, 0) << Log();
    EXPECT_NE(0, Close(handle));
    // The local loopback port, for a sample: a pseudo-terminal is slow.
    const uint64_t kLocalSample = 3000;
    handle = Open(kLoopbackPort);
    ASSERT_GT(handle, 0);
    const double localSeconds = Exchange(handle, answer, answer, kLocalSample);
    ASSERT_GE(localSeconds, 0);
    EXPECT_NE(0, Close(handle));

    const ProcessUsage before = MeasureProcessUsage();
    const double openStart = Now();
    handle = Open(kReplayPort);
    const double openSeconds = Now() - openStart;
    ASSERT_GT(handle, 0) << Log();
    const ProcessUsage opened = MeasureProcessUsage();
    const double tenth = Exchange(handle, request, answer, made.exchanges / 10);
    const ProcessUsage early = MeasureProcessUsage();
    const double rest = Exchange(handle, request, answer, made.exchanges - made.exchanges / 10);
    ASSERT_GE(tenth, 0);
    ASSERT_GE(rest, 0) << "an answer was not the recorded one";
    const ProcessUsage late = MeasureProcessUsage();
    EXPECT_NE(0, Close(handle));
    const ProcessUsage closed = MeasureProcessUsage();
    const double replaySeconds = tenth + rest;
    const double perExchange[] = {replaySeconds / static_cast<double>(made.exchanges),
                                  loopSeconds / static_cast<double>(made.exchanges),
                                  localSeconds / static_cast<double>(kLocalSample)};
    printf("[ replay   ] open (the whole file checked) %.2f s; %llu exchanges replayed in %.2f s (%.1f us each), on "
           "loop:// in %.2f s (%.1f us each), on the local loopback port %.1f us each\n",
           openSeconds, static_cast<unsigned long long>(made.exchanges), replaySeconds, perExchange[0] * 1e6,
           loopSeconds, perExchange[1] * 1e6, perExchange[2] * 1e6);
    printf("[ replay   ] private bytes %llu before the open, %llu open, %llu at a tenth, %llu at the end, %llu "
           "closed; handles %d, %d, %d, %d, %d\n",
           static_cast<unsigned long long>(before.privateBytes), static_cast<unsigned long long>(opened.privateBytes),
           static_cast<unsigned long long>(early.privateBytes), static_cast<unsigned long long>(late.privateBytes),
           static_cast<unsigned long long>(closed.privateBytes), before.handles, opened.handles, early.handles,
           late.handles, closed.handles);
    EXPECT_LE(late.privateBytes, early.privateBytes + 64 * 1024) << "the replay grew with the recording";
    EXPECT_LE(opened.privateBytes, before.privateBytes + 256 * 1024);
    EXPECT_EQ(opened.handles, late.handles);
    EXPECT_EQ(before.handles, closed.handles);
    EXPECT_LE(perExchange[0], perExchange[2]) << "slower than the local loopback port";
    EXPECT_EQ("", Log());
}
