// A COM number mapped to loop://, through the eight calls: the library is
// the plug, so what is written comes back, and the port behaves as a local
// one would with a 4096-byte queue and nothing at the far end.
#include "support/port_test.h"
#include "support/trace_test.h"

#include "loop/loop_device.h"
#include "settings/settings_file_fake.h"

#include <string.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

const int32_t kLoopPort = 7;

int32_t OpenLoop() {
    OpenCommParams p = {kLoopPort, kSentinel, kSentinel, kSentinel};
    return OpenComm32(&p);
}

int32_t Write(const std::string &bytes, CommIoParams *io) {
    WriteBuff32(bytes.c_str());
    io->count = static_cast<int32_t>(bytes.size());
    return WriteComm32(io);
}

std::string Pattern(size_t length, char first) {
    std::string s(length, ' ');
    for (size_t i = 0; i < length; ++i) s[i] = static_cast<char>(first + i % 26);
    return s;
}

// What ReadComm32 of count gave, as ReadBuff32 hands it out.
std::string Read(int32_t count, int32_t *result = NULL) {
    CommIoParams io = {g_portContext.handle, kSentinel, count, kSentinel, kSentinel};
    const int32_t r = ReadComm32(&io);
    if (result != NULL) *result = r;
    return std::string(reinterpret_cast<const char *>(g_portContext.readBuffer), r > 0 ? static_cast<size_t>(r) : 0);
}

class LoopPort : public PortTest {
protected:
    void SetUp() override {
        PortTest::SetUp();
        FakeSettingsClear();
        CloseLoopPorts();
        Map("loop://");
    }
    void TearDown() override {
        CloseLoopPorts();
        FakeSettingsClear();
        PortTest::TearDown();
    }
    static void Map(const char *entry) { FakeSettingSet("Ports", "COM7", entry); }
};

TEST_F(LoopPort, EveryByteWrittenComesBackInOrderWhateverTheChunks) {
    const int32_t handle = OpenLoop();
    ASSERT_GT(handle, 0);
    EXPECT_EQ(3, handle & 3); // the library's own shape, never a kernel handle
    EXPECT_EQ(0, FakeDeviceCalls(kFakeOpen));

    CommIoParams io = {handle, kSentinel, 0, kSentinel, kSentinel};
    EXPECT_EQ(5, Write("hello", &io));
    EXPECT_EQ(7, Write(" world!", &io));
    EXPECT_EQ(kSentinel, io.error);

    CommErrorParams line = {handle, kSentinel, kSentinel, kSentinel};
    EXPECT_NE(0, GetCommError32(&line));
    EXPECT_EQ(0, line.errors);
    EXPECT_EQ(12, line.inQueue);

    EXPECT_EQ("hel", Read(3));
    EXPECT_EQ("lo world!", Read(9));
    EXPECT_NE(0, GetCommError32(&line));
    EXPECT_EQ(0, line.inQueue);
    EXPECT_EQ(0, g_dialogRecorder.count);
    EXPECT_FALSE(LogFileExists());
}

TEST_F(LoopPort, SetCommStateTakesEverySettingAsALocalPortThatCanDoThemAll) {
    ASSERT_GT(OpenLoop(), 0);
    const struct {
        int32_t baud, parity, data, stop;
    } cases[] = {{9600, 'n', 8, 1}, {115200, 'e', 7, 2}, {300, 'm', 5, 1}, {921600, 's', 6, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.baud);
        g_fakeDevice.parsed.baudRate = static_cast<uint32_t>(c.baud);
        g_fakeDevice.parsed.byteSize = static_cast<uint8_t>(c.data);
        CommStateParams p = {c.baud, c.parity, c.data, c.stop, kSentinel};
        EXPECT_EQ(1, SetCommState32(&p));
        EXPECT_EQ(0, p.status);
    }
    EXPECT_EQ(0, g_dialogRecorder.count);
    EXPECT_EQ(0, FakeDeviceCalls(kFakeApplySettings));
}

// A write past the free space takes what fits and returns that count, as a
// local port whose write time-out ended it: no dialog, no log entry, and
// nothing lost of what was taken.
TEST_F(LoopPort, WritePastTheQueueTakesWhatFitsAndReportsThatCount) {
    const int32_t handle = OpenLoop();
    ASSERT_GT(handle, 0);
    CommIoParams io = {handle, kSentinel, 0, kSentinel, kSentinel};
    std::string all;
    for (int i = 0; i < 3; ++i) {
        const std::string chunk = Pattern(1000, static_cast<char>('a' + i));
        ASSERT_EQ(1000, Write(chunk, &io));
        all += chunk;
    }
    const std::string last = Pattern(1000, 'A');
    EXPECT_EQ(1000, Write(last, &io));
    all += last;
    EXPECT_EQ(96, Write(Pattern(300, '0'), &io)); // 4096 - 4000 fit
    EXPECT_EQ(96, io.transferred);
    EXPECT_EQ(kSentinel, io.error);
    all += Pattern(96, '0');
    EXPECT_EQ(0, Write("x", &io)); // full: nothing taken, still no failure
    EXPECT_EQ(0, g_dialogRecorder.count);
    EXPECT_FALSE(LogFileExists());

    std::string back;
    while (back.size() < all.size()) back += Read(1024);
    EXPECT_EQ(all, back);
    EXPECT_EQ(3, Write("abc", &io)); // room again
}

TEST_F(LoopPort, ReadWaitsForItsCountOrTheEntrysReadTimeout) {
    Map("LOOP://?read_timeout_ms=80");
    const int32_t handle = OpenLoop();
    ASSERT_GT(handle, 0);
    CommIoParams io = {handle, kSentinel, 0, kSentinel, kSentinel};
    Write("xyz", &io);
    const auto start = std::chrono::steady_clock::now();
    int32_t result = 0;
    EXPECT_EQ("xyz", Read(10, &result));
    EXPECT_EQ(3, result);
    EXPECT_EQ("", Read(10, &result)); // nothing came: a time-out, not a failure
    EXPECT_EQ(0, result);
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(waited, std::chrono::milliseconds(160));
    EXPECT_LT(waited, std::chrono::seconds(5));
    EXPECT_EQ(0, g_dialogRecorder.count);
}

// A reader, a writer and a line query on three threads: the reader waits
// without the lock, so the others go on, and gets every byte in order.
TEST_F(LoopPort, AReaderWaitingWithoutATimeOutGetsWhatAnotherThreadWrites) {
    const int32_t handle = OpenLoop();
    ASSERT_GT(handle, 0);
    const std::string sent = Pattern(900, 'a');
    std::string got;
    int32_t result = 0;
    std::thread reader([&] { got = Read(900, &result); });
    std::thread query([&] {
        CommErrorParams line = {handle, 0, 0, 0};
        for (int i = 0; i < 50; ++i) EXPECT_NE(0, GetCommError32(&line));
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    for (size_t at = 0; at < sent.size(); at += 100) {
        CommIoParams io = {handle, 0, 0, 0, 0};
        EXPECT_EQ(100, Write(sent.substr(at, 100), &io));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    reader.join();
    query.join();
    EXPECT_EQ(900, result);
    EXPECT_EQ(sent, got);
}

TEST_F(LoopPort, CloseEndsAWaitingReadAndItsHandleIsRefusedAfterwards) {
    const int32_t handle = OpenLoop();
    ASSERT_GT(handle, 0);
    int32_t result = 0;
    CommIoParams io = {handle, 0, 10, 0, 0};
    std::thread reader([&] { result = ReadComm32(&io); });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    CloseCommParams close = {handle};
    EXPECT_NE(0, CloseComm32(&close));
    reader.join();
    EXPECT_EQ(-1, result);
    EXPECT_EQ(6, io.error); // ERROR_INVALID_HANDLE

    const int32_t again = OpenLoop();
    ASSERT_GT(again, 0);
    EXPECT_NE(handle, again);                  // a stale handle never names the new port
    CommIoParams stale = {handle, 0, 1, 0, 0}; // a read goes by the record's handle
    EXPECT_EQ(-1, ReadComm32(&stale));
    EXPECT_EQ(6, stale.error);
}

TEST_F(LoopPort, EntriesThatAreNotExactlyTheFormAreRefusedOpens) {
    const char *const entries[] = {
        "loop://x",
        "loop://?",
        "loop://?read_timeout_ms=",
        "loop://?read_timeout_ms=1x",
        "loop://?read_timeout_ms=1&read_timeout_ms=2",
        "loop://?timeout=5",
        "loop://?read_timeout_ms=86400001",
    };
    for (const char *entry : entries) {
        SCOPED_TRACE(entry);
        ResetLibraryState();
        Map(entry);
        EXPECT_EQ(-1, OpenLoop());
        EXPECT_EQ(161u, g_fakeDevice.lastError);  // ERROR_BAD_PATHNAME
        EXPECT_EQ(0, FakeDeviceCalls(kFakeOpen)); // never the local port instead
    }
}

class TraceLoop : public TraceTest {
protected:
    void SetUp() override {
        TraceTest::SetUp();
        CloseLoopPorts();
        FakeSettingSet("Ports", "COM7", "loop://");
    }
    void TearDown() override {
        CloseLoopPorts();
        TraceTest::TearDown();
    }
};

TEST_F(TraceLoop, OpenSaysWhatThePortIsAndAShortWriteSaysWhatWasLeft) {
    StartTrace(tracePath());
    const int32_t handle = OpenLoop();
    ASSERT_GT(handle, 0);
    CommIoParams io = {handle, 0, 0, 0, 0};
    for (int i = 0; i < 4; ++i) Write(Pattern(1000, 'a'), &io);
    Write(Pattern(300, 'a'), &io);
    const std::string lines = CallLines();
    EXPECT_NE(std::string::npos, lines.find("\r\n    loop       \"loop://\", a loopback plug inside the library\r\n"))
        << lines;
    EXPECT_NE(std::string::npos, lines.find("\r\n    loop       queue full: took 96 of 300 bytes, 4096 waiting\r\n"))
        << lines;
    // Only the short write says so.
    EXPECT_EQ(lines.find("queue full"), lines.rfind("queue full"));
}

} // namespace
