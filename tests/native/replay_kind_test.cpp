// A COM number mapped to replay:// of a recording, through the eight calls:
// the application's requests are answered as the recorded device answered
// them, and every way the entry can be wrong is a refused open with a log
// entry that says why.
#include "support/trace_test.h"

#include "oracles/recording.h"
#include "replay/replay_device.h"
#include "thread/last_error.h"
#include "settings/settings_file_fake.h"

#include <unistd.h>

#include <string>

using oracle::Recording;

namespace {

const int32_t kReplayed = 7;

// A scale asked twice for its weight, on COM7.
Recording Scale(int32_t port = kReplayed) {
    Recording r;
    r.Open(port, 96).Settings().Write("W\r").Read("ST,GS,  12.5 kg\r\n").Write("W\r").Read("ST,GS,  12.7 kg\r\n");
    r.Close(96);
    return r;
}

class ReplayKind : public TraceTest {
protected:
    void SetUp() override {
        TraceTest::SetUp();
        CloseReplayPorts();
    }
    void TearDown() override {
        CloseReplayPorts();
        TraceTest::TearDown();
    }
    static void Map(const std::string &entry) { FakeSettingSet("Ports", "COM7", entry.c_str()); }
    static int32_t Open() {
        OpenCommParams p = {kReplayed, kSentinel, kSentinel, kSentinel};
        return OpenComm32(&p);
    }
    static int32_t Write(const std::string &bytes) {
        WriteBuff32(bytes.c_str());
        CommIoParams io = {g_portContext.handle, kSentinel, static_cast<int32_t>(bytes.size()), kSentinel, kSentinel};
        return WriteComm32(&io);
    }
    static std::string Read(int32_t count) {
        CommIoParams io = {g_portContext.handle, kSentinel, count, kSentinel, kSentinel};
        const int32_t n = ReadComm32(&io);
        return std::string(reinterpret_cast<const char *>(g_portContext.readBuffer),
                           n > 0 ? static_cast<size_t>(n) : 0);
    }
};

TEST_F(ReplayKind, TheRecordedDeviceAnswersTheApplicationThroughTheEightCalls) {
    ASSERT_TRUE(Scale().SaveAs("line3-trace.txt"));
    Map("replay://line3-trace.txt?read_timeout_ms=50"); // taken against the library's folder
    const int32_t handle = Open();
    ASSERT_GT(handle, 0);
    EXPECT_EQ(3, handle & 3);
    EXPECT_EQ(0, FakeDeviceCalls(kFakeOpen));
    CommStateParams state = {9600, 'n', 8, 1, kSentinel};
    g_fakeDevice.parsed.baudRate = 9600;
    g_fakeDevice.parsed.byteSize = 8;
    EXPECT_EQ(1, SetCommState32(&state));
    EXPECT_EQ("", Read(64)) << "nothing before it is asked";
    EXPECT_EQ(1, Write("W"));
    EXPECT_EQ(1, Write("\r")); // in other chunks than recorded
    EXPECT_EQ("ST,GS,  12.5 kg\r\n", Read(64));
    EXPECT_EQ(2, Write("W\r"));
    EXPECT_EQ("ST,GS,  12.7 kg\r\n", Read(64));
    CloseCommParams close = {handle};
    EXPECT_NE(0, CloseComm32(&close));
    EXPECT_EQ(0, g_dialogRecorder.count);
}

// A close of the port that failed at the site left it open, and the
// application read on with its handle: the replayed close fails with the
// recorded code and its dialog, and the reads after it get their answers;
// the next close, which succeeded, closes. A close of another handle is not
// the port's, and ends nothing.
TEST_F(ReplayKind, ARecordedCloseThatFailedFailsAgainAndThePortStaysOpen) {
    Recording r;
    r.Open(kReplayed, 96).Write("W\r");
    r.Line("0.002000 pid 4100 tid 36 CloseComm32 {handle=96} -> {handle=96} = 0 failed: 0x1f:31 A device attached to "
           "the system is not functioning. (10 us)");
    r.At(3000).Read("ST,GS,  12.5 kg\r\n", 64).Close(96);
    ASSERT_TRUE(r.SaveAs("line3.txt"));
    Map("replay://line3.txt?read_timeout_ms=50");
    const int32_t handle = Open();
    ASSERT_GT(handle, 0);
    EXPECT_EQ(2, Write("W\r"));
    CloseCommParams close = {handle};
    SetThreadLastError(0x5a5a);
    EXPECT_EQ(0, CloseComm32(&close));
    EXPECT_EQ(31u, ThreadLastError());
    ASSERT_EQ(1, g_dialogRecorder.count);
    EXPECT_STREQ("Close Error", g_dialogRecorder.dialogs[0].body);
    EXPECT_EQ(-1, g_portContext.handle) << "the library forgets the handle, as at the site";

    CommIoParams io = {handle, kSentinel, 64, kSentinel, kSentinel};
    EXPECT_EQ(17, ReadComm32(&io)) << "the port stayed open and answers its handle";
    EXPECT_NE(0, CloseComm32(&close));
    EXPECT_EQ(-1, ReadComm32(&io)) << "closed";
    EXPECT_EQ("", ReadLogFile());
}

TEST_F(ReplayKind, EntriesThatCannotBePlayedAreRefusedOpensWithTheirReason) {
    ASSERT_TRUE(Scale().SaveAs("line3.txt"));
    ASSERT_TRUE(Scale(3).SaveAs("com3.txt"));
    ASSERT_TRUE(Recording().Line("not a trace line").SaveAs("junk.txt"));
    const struct {
        const char *entry;
        uint32_t code;
        const char *logged; // in the log entry
    } cases[] = {
        {"replay://", 161, "no recording named"},   {"replay://line3.txt?timing=slow", 161, "timing"},
        {"replay://missing.txt", 2, "missing.txt"}, {"replay://junk.txt", 11, "at line 3"},
        {"replay://com3.txt", 1168, "com3.txt"}, // no session of COM7 in it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        ResetLibraryState();
        remove("Sevrinport.txt");
        Map(c.entry);
        EXPECT_EQ(-1, Open());
        EXPECT_EQ(c.code, g_fakeDevice.lastError);
        EXPECT_NE(std::string::npos, ReadLogFile().find(c.logged)) << ReadLogFile();
        EXPECT_EQ(0, FakeDeviceCalls(kFakeOpen)); // never the local port instead
    }
    // The session is picked by the recorded port's number when asked.
    Map("replay://com3.txt?port=3&read_timeout_ms=0");
    EXPECT_GT(Open(), 0);
}

TEST_F(ReplayKind, AReplayOfTheFileTheTraceWritesIsRefused) {
    StartTrace(tracePath());
    Map(std::string("replay://") + tracePath());
    EXPECT_EQ(-1, Open());
    EXPECT_EQ(kErrorReplayOfOwnTrace, g_fakeDevice.lastError);
    EXPECT_NE(std::string::npos, ReadLogFile().find("the trace writes into this file")) << ReadLogFile();
    EXPECT_NE(std::string::npos, CallLines().find("    replay     \"replay://trace.txt\", refused")) << CallLines();
}

// The trace's file by another name (a link), or the file its rotation
// keeps, is the trace's all the same; a recording of its own still plays.
TEST_F(ReplayKind, AReplayOfTheTraceByAnyNameIsRefused) {
    StartTrace(tracePath());
    ASSERT_EQ(0, symlink(tracePath(), "alias.txt"));
    ASSERT_TRUE(Scale().SaveAs("line3.txt"));
    const struct {
        const char *entry;
        bool refused;
    } cases[] = {{"replay://alias.txt", true}, {"replay://TRACE.TXT.old", true}, {"replay://line3.txt", false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        Map(c.entry);
        const int32_t handle = Open();
        EXPECT_EQ(c.refused, handle == -1);
        if (c.refused) {
            EXPECT_EQ(kErrorReplayOfOwnTrace, g_fakeDevice.lastError);
        }
        CloseCommParams close = {handle};
        if (handle > 0) CloseComm32(&close);
    }
}

} // namespace
