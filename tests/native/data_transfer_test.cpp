// WriteBuff32, WriteComm32, ReadComm32 and ReadBuff32 against the device
// double: the staging buffers, the count bounds, which handle each call
// uses, and the three-report limit of write failures.
#include "support/port_test.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

class DataTransfer : public PortTest {
protected:
    static int32_t Write(int32_t count, CommIoParams *out = nullptr) {
        CommIoParams p = {kSentinel, kSentinel, count, kSentinel, kSentinel};
        const int32_t result = WriteComm32(&p);
        if (out) *out = p;
        return result;
    }
    static std::string Staged(const unsigned char *buffer, size_t n) {
        return std::string(reinterpret_cast<const char *>(buffer), n);
    }
    static bool AllZero(const unsigned char *bytes, size_t from, size_t to) {
        for (size_t i = from; i < to; ++i)
            if (bytes[i] != 0) return false;
        return true;
    }
};

TEST_F(DataTransfer, ShortStringIsSentWithTheZeroFillBehindIt) {
    OpenPort(1);
    EXPECT_EQ(0, WriteBuff32("abc"));

    CommIoParams p;
    EXPECT_EQ(5, Write(5, &p));
    EXPECT_EQ(5, p.transferred);
    EXPECT_EQ(kSentinel, p.error);
    EXPECT_EQ(kSentinel, p.reserved1);
    EXPECT_EQ(5u, g_fakeDevice.writtenCount);
    EXPECT_EQ(std::string("abc\0\0", 5), Staged(g_fakeDevice.written, 5));
    EXPECT_EQ(0, g_dialogRecorder.count);
}

TEST_F(DataTransfer, WriteBuffStagesUpToTheFirstZeroAndClearsTheRest) {
    const std::string full(1500, 'f');
    const char *earlier[] = {"a much longer string than the next one", full.c_str()};
    for (const char *before : earlier) {
        SCOPED_TRACE(strlen(before));
        ASSERT_EQ(0, WriteBuff32(before));
        ASSERT_EQ(0, WriteBuff32("xy\0hidden"));
        EXPECT_EQ("xy", Staged(g_portContext.writeBuffer, 2));
        EXPECT_TRUE(AllZero(g_portContext.writeBuffer, 2, SEVRINPORT_BUFFER_SIZE));
    }

    ASSERT_EQ(0, WriteBuff32(""));
    EXPECT_TRUE(AllZero(g_portContext.writeBuffer, 0, SEVRINPORT_BUFFER_SIZE));
}

TEST_F(DataTransfer, SourceLongerThanTheBufferFillsItWithItsFirstBytes) {
    std::string source;
    for (int i = 0; i < 1500; ++i) source += static_cast<char>('A' + i % 26);
    const unsigned char readBefore = g_portContext.readBuffer[0] = 0x77;

    EXPECT_EQ(0, WriteBuff32(source.c_str()));
    EXPECT_EQ(source.substr(0, SEVRINPORT_BUFFER_SIZE), Staged(g_portContext.writeBuffer, SEVRINPORT_BUFFER_SIZE));
    // The neighbouring buffers are untouched.
    EXPECT_EQ(readBefore, g_portContext.readBuffer[0]);
    EXPECT_EQ(0, g_portContext.messageBuffer[0]);

    OpenPort(1);
    EXPECT_EQ(SEVRINPORT_BUFFER_SIZE, Write(SEVRINPORT_BUFFER_SIZE));
    EXPECT_EQ(source.substr(0, SEVRINPORT_BUFFER_SIZE), Staged(g_fakeDevice.written, SEVRINPORT_BUFFER_SIZE));
}

TEST_F(DataTransfer, WriteGoesToTheContextsPortAndReadToTheRecordsHandle) {
    OpenPort(1);

    CommIoParams w = {555, kSentinel, 1, kSentinel, kSentinel};
    EXPECT_EQ(1, WriteComm32(&w));
    CommIoParams r = {555, kSentinel, 1, kSentinel, kSentinel};
    EXPECT_EQ(0, ReadComm32(&r));

    ASSERT_EQ(3, g_fakeDevice.callCount);
    EXPECT_EQ(kFakeWrite, g_fakeDevice.calls[1].op);
    EXPECT_EQ(100, g_fakeDevice.calls[1].handle);
    EXPECT_EQ(kFakeRead, g_fakeDevice.calls[2].op);
    EXPECT_EQ(555, g_fakeDevice.calls[2].handle);
    EXPECT_EQ(555, w.handle);
    EXPECT_EQ(kSentinel, r.reserved1);
    EXPECT_EQ(kSentinel, r.error);
}

// A count above the staging buffer is cut to it; a negative one is refused
// with ERROR_INVALID_PARAMETER before the device is touched.
struct CountCase {
    int32_t count;
    int32_t deviceCount; // -1: the device is not called
    int32_t result;
};
const CountCase kCountCases[] = {
    {-1, -1, -1},       {INT_MIN, -1, -1},  {0, 0, 0},          {1, 1, 1},
    {1023, 1023, 1023}, {1024, 1024, 1024}, {1025, 1024, 1024}, {INT_MAX, 1024, 1024},
};

TEST_F(DataTransfer, WriteCountBounds) {
    char pattern[SEVRINPORT_BUFFER_SIZE + 1];
    for (int i = 0; i < SEVRINPORT_BUFFER_SIZE; ++i) pattern[i] = static_cast<char>('A' + i % 26);
    pattern[SEVRINPORT_BUFFER_SIZE] = '\0';

    for (const CountCase &c : kCountCases) {
        SCOPED_TRACE(c.count);
        ResetLibraryState();
        remove("Sevrinport.txt");
        OpenPort(1);
        WriteBuff32(pattern);

        CommIoParams p;
        EXPECT_EQ(c.result, Write(c.count, &p));
        EXPECT_EQ(kSentinel, p.handle);
        EXPECT_EQ(kSentinel, p.reserved1);
        EXPECT_EQ(c.count, p.count);
        if (c.deviceCount < 0) {
            EXPECT_EQ(0, FakeDeviceCalls(kFakeWrite));
            EXPECT_EQ(0, p.transferred);
            EXPECT_EQ(87, p.error);
            ASSERT_EQ(1, g_dialogRecorder.count);
            EXPECT_STREQ("Write Error", g_dialogRecorder.dialogs[0].body);
            EXPECT_EQ("Write " + std::to_string(c.count) + " bytes", g_dialogRecorder.dialogs[0].title);
            EXPECT_EQ("  WriteFile error = 0x57:87\r\n", ReadLogFile());
            EXPECT_EQ(1, g_portContext.writeFailures);
        } else {
            ASSERT_EQ(1, FakeDeviceCalls(kFakeWrite));
            EXPECT_EQ(static_cast<uint32_t>(c.deviceCount), g_fakeDevice.calls[1].count);
            EXPECT_EQ(100, g_fakeDevice.calls[1].handle);
            EXPECT_EQ(0, memcmp(pattern, g_fakeDevice.written, static_cast<size_t>(c.deviceCount)));
            EXPECT_EQ(c.deviceCount, p.transferred);
            EXPECT_EQ(kSentinel, p.error);
            EXPECT_EQ(0, g_dialogRecorder.count);
            EXPECT_FALSE(LogFileExists());
            EXPECT_EQ(0, g_portContext.writeFailures);
        }
    }
}

TEST_F(DataTransfer, ReadCountBounds) {
    // More waiting than the staging buffer holds, and staged write data
    // beside it that no read may reach.
    std::vector<unsigned char> incoming(2000);
    for (size_t i = 0; i < incoming.size(); ++i) incoming[i] = static_cast<unsigned char>(1 + i % 255);
    const std::string staged(SEVRINPORT_BUFFER_SIZE, 'w');

    for (const CountCase &c : kCountCases) {
        SCOPED_TRACE(c.count);
        ResetLibraryState();
        OpenPort(1);
        WriteBuff32(staged.c_str());
        // An earlier read left a full buffer, which this one must clear.
        const std::vector<unsigned char> earlier(SEVRINPORT_BUFFER_SIZE, 0x55);
        FakeDeviceFeed(earlier.data(), SEVRINPORT_BUFFER_SIZE);
        CommIoParams first = {100, 0, SEVRINPORT_BUFFER_SIZE, 0, 0};
        ASSERT_EQ(SEVRINPORT_BUFFER_SIZE, ReadComm32(&first));
        FakeDeviceFeed(incoming.data(), static_cast<uint32_t>(incoming.size()));

        CommIoParams p = {100, kSentinel, c.count, kSentinel, kSentinel};
        EXPECT_EQ(c.result, ReadComm32(&p));
        EXPECT_EQ(100, p.handle);
        EXPECT_EQ(kSentinel, p.reserved1);
        EXPECT_EQ(c.count, p.count);
        const size_t received = c.deviceCount < 0 ? 0 : static_cast<size_t>(c.deviceCount);
        EXPECT_EQ(0, memcmp(incoming.data(), g_portContext.readBuffer, received));
        EXPECT_TRUE(AllZero(g_portContext.readBuffer, received, SEVRINPORT_BUFFER_SIZE));
        if (c.deviceCount < 0) {
            EXPECT_EQ(1, FakeDeviceCalls(kFakeRead));
            EXPECT_EQ(0, p.transferred);
            EXPECT_EQ(87, p.error);
            ASSERT_EQ(1, g_dialogRecorder.count);
            EXPECT_STREQ("Read Error", g_dialogRecorder.dialogs[0].body);
            EXPECT_EQ("Read " + std::to_string(c.count) + " bytes", g_dialogRecorder.dialogs[0].title);
        } else {
            ASSERT_EQ(2, FakeDeviceCalls(kFakeRead));
            EXPECT_EQ(static_cast<uint32_t>(c.deviceCount), g_fakeDevice.calls[2].count);
            EXPECT_EQ(c.deviceCount, p.transferred);
            EXPECT_EQ(kSentinel, p.error);
            EXPECT_EQ(0, g_dialogRecorder.count);
        }
        // Nothing received spills into the staged write data.
        EXPECT_EQ(staged, Staged(g_portContext.writeBuffer, SEVRINPORT_BUFFER_SIZE));
        EXPECT_FALSE(LogFileExists()); // read failures are never logged
        EXPECT_EQ(0, g_portContext.writeFailures);
    }
}

std::string LogAtDialog;
void CaptureLogAtDialog(const char *, const char *) { LogAtDialog = ReadLogFile(); }

// Three write failures are shown and logged, each dialog before its log
// entry; from then on failures are silent. Nothing resets the count.
TEST_F(DataTransfer, OnlyTheFirstThreeWriteFailuresAreReported) {
    g_dialogRecorder.onShow = CaptureLogAtDialog;
    CommIoParams p;

    // 1: no port open at all, so the device refuses.
    FakeDevicePush(kFakeWrite, FakeFail(6));
    EXPECT_EQ(-1, Write(5, &p));
    EXPECT_EQ(6, p.error);
    EXPECT_EQ("", LogAtDialog);

    // Neither a good write, nor an open, nor a close resets the count.
    OpenPort(1);
    EXPECT_EQ(2, Write(2));
    CloseCommParams close = {100};
    ASSERT_NE(0, CloseComm32(&close));
    OpenPort(2);
    EXPECT_EQ(1, g_portContext.writeFailures);

    // 2: success with a stray last error is a failure too.
    FakeDevicePush(kFakeWrite, FakeSucceedWithError(0x3e5));
    EXPECT_EQ(-1, Write(1024, &p));
    EXPECT_EQ(997, p.error);
    EXPECT_EQ(1024, p.transferred);
    EXPECT_EQ("  WriteFile error = 0x6:6\r\n", LogAtDialog);

    // 3: a refused count goes the same way.
    EXPECT_EQ(-1, Write(-1, &p));
    EXPECT_EQ(87, p.error);
    EXPECT_EQ(0, p.transferred);

    const std::string threeEntries = "  WriteFile error = 0x6:6\r\n"
                                     "  WriteFile error = 0x3e5:997\r\n"
                                     "  WriteFile error = 0x57:87\r\n";
    EXPECT_EQ(threeEntries, ReadLogFile());
    ASSERT_EQ(3, g_dialogRecorder.count);
    const char *titles[] = {"Write 5 bytes", "Write 1024 bytes", "Write -1 bytes"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ("Write Error", g_dialogRecorder.dialogs[i].body);
        EXPECT_STREQ(titles[i], g_dialogRecorder.dialogs[i].title);
    }

    // 4 and later: -1 and nothing else, with error as it was and the count
    // moved as the device reported it.
    FakeDevicePush(kFakeWrite, FakeOutcome{0, 1167, 2, 0});
    EXPECT_EQ(-1, Write(3, &p));
    EXPECT_EQ(kSentinel, p.error);
    EXPECT_EQ(2, p.transferred);
    EXPECT_EQ(-1, Write(-5, &p));
    EXPECT_EQ(kSentinel, p.error);
    EXPECT_EQ(0, p.transferred);
    FakeDevicePush(kFakeWrite, FakeSucceedWithError(5));
    EXPECT_EQ(-1, Write(1, &p));
    EXPECT_EQ(kSentinel, p.error);

    EXPECT_EQ(3, g_dialogRecorder.count);
    EXPECT_EQ(threeEntries, ReadLogFile());
    EXPECT_EQ(3, g_portContext.writeFailures);

    // A good write still goes through.
    EXPECT_EQ(4, Write(4));
}

// What the device reports is what the caller gets: the count it moved,
// on success as on failure, and the code of a failure.
TEST_F(DataTransfer, WriteOutcomes) {
    const struct {
        const char *what;
        FakeOutcome outcome;
        int32_t result;
        int32_t transferred;
        int32_t error;     // kSentinel: left alone
        const char *entry; // nullptr: nothing shown or logged
    } cases[] = {
        {"sent", FakeSucceed(), 10, 10, kSentinel, nullptr},
        {"sent in part", FakePartial(3), 3, 3, kSentinel, nullptr},
        {"sent nothing", FakePartial(0), 0, 0, kSentinel, nullptr},
        {"refused", FakeFail(31), -1, 0, 31, "  WriteFile error = 0x1f:31\r\n"},
        {"refused with a partial count", FakeOutcome{0, 1117, 3, 0}, -1, 3, 1117, "  WriteFile error = 0x45d:1117\r\n"},
        {"refused without a last error", FakeFail(0), -1, 0, 0, "  WriteFile error = 0x0:0\r\n"},
        {"success with a last error", FakeSucceedWithError(0x80000005u), -1, 10, INT32_MIN + 5,
         "  WriteFile error = 0x80000005:-2147483643\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        remove("Sevrinport.txt");
        OpenPort(1);
        FakeDevicePush(kFakeWrite, c.outcome);

        CommIoParams p;
        EXPECT_EQ(c.result, Write(10, &p));
        EXPECT_EQ(c.transferred, p.transferred);
        EXPECT_EQ(c.error, p.error);
        if (c.entry == nullptr) {
            EXPECT_FALSE(LogFileExists());
            EXPECT_EQ(0, g_dialogRecorder.count);
            EXPECT_EQ(0, g_portContext.writeFailures);
        } else {
            EXPECT_EQ(c.entry, ReadLogFile());
            ASSERT_EQ(1, g_dialogRecorder.count);
            EXPECT_STREQ("Write 10 bytes", g_dialogRecorder.dialogs[0].title);
            EXPECT_EQ(1, g_portContext.writeFailures);
        }
    }
}

// What the device reports is what the caller gets. Failures show their
// dialog every time and are neither logged nor counted against the write
// reports. A device that claims more than it was given must not make the
// next read's clear run past the read buffer into the staged write data.
TEST_F(DataTransfer, ReadOutcomes) {
    const struct {
        const char *what;
        FakeOutcome outcome;
        int32_t result;
        int32_t transferred;
        int32_t error; // kSentinel: left alone, and no dialog
    } cases[] = {
        {"received", FakeSucceed(), 4, 4, kSentinel},
        {"received in part", FakePartial(2), 2, 2, kSentinel},
        {"over-reported", FakePartial(1500), 1500, 1500, kSentinel},
        {"over-reported past the buffer pair", FakePartial(INT32_MAX), INT32_MAX, INT32_MAX, kSentinel},
        {"refused", FakeFail(6), -1, 0, 6},
        {"refused with a partial count", FakeOutcome{0, 1117, 2, 0}, -1, 2, 1117},
        {"refused, over-reported", FakeOutcome{0, 1117, 1500, 0}, -1, 1500, 1117},
        {"success with a last error", FakeSucceedWithError(997), -1, 4, 997},
        {"success with a last error, over-reported", FakeOutcome{1, 997, 2000, 0}, -1, 2000, 997},
        {"refused without a last error", FakeFail(0), -1, 0, 0},
        {"refused again", FakeFail(6), -1, 0, 6},
    };
    const std::string staged(SEVRINPORT_BUFFER_SIZE, 's');
    OpenPort(1);
    WriteBuff32(staged.c_str());
    int shown = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FakeDeviceFeed("abcd", 4);
        FakeDevicePush(kFakeRead, c.outcome);
        CommIoParams p = {100, kSentinel, 7, kSentinel, kSentinel};
        EXPECT_EQ(c.result, ReadComm32(&p));
        EXPECT_EQ(c.transferred, p.transferred);
        EXPECT_EQ(c.error, p.error);
        if (c.error != kSentinel) {
            ASSERT_EQ(++shown, g_dialogRecorder.count);
            EXPECT_STREQ("Read Error", g_dialogRecorder.dialogs[shown - 1].body);
            EXPECT_STREQ("Read 7 bytes", g_dialogRecorder.dialogs[shown - 1].title);
        }
        EXPECT_EQ(shown, g_dialogRecorder.count);

        // The next read clears what this one may have filled, and no more.
        FakeDeviceFeed("z", 1);
        CommIoParams next = {100, 0, 7, 0, 0};
        EXPECT_EQ(1, ReadComm32(&next));
        EXPECT_EQ('z', g_portContext.readBuffer[0]);
        EXPECT_TRUE(AllZero(g_portContext.readBuffer, 1, SEVRINPORT_BUFFER_SIZE));
        EXPECT_EQ(staged, Staged(g_portContext.writeBuffer, SEVRINPORT_BUFFER_SIZE));
    }
    EXPECT_FALSE(LogFileExists());
    EXPECT_EQ(0, g_portContext.writeFailures);
}

TEST_F(DataTransfer, ReadBuffCopiesAtMostThreeBytesUpToTheFirstZero) {
    const struct {
        const char *what;
        std::string received;
        std::string yielded; // the three bytes ReadBuff32 writes
    } cases[] = {
        {"nothing", "", std::string("\0\0\0", 3)},
        {"one byte", "A", std::string("A\0\0", 3)},
        {"two bytes", "AB", std::string("AB\0", 3)},
        {"three bytes", "ABC", "ABC"},
        {"four bytes", "ABCD", "ABC"},
        {"zero second", std::string("A\0C", 3), std::string("A\0\0", 3)},
        {"zero first", std::string("\0BC", 3), std::string("\0\0\0", 3)},
        {"top-bit bytes", "\xff\x80\x01", "\xff\x80\x01"},
    };
    OpenPort(1);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        FakeDeviceFeed(c.received.data(), static_cast<uint32_t>(c.received.size()));
        CommIoParams p = {100, 0, 4, 0, 0};
        ASSERT_EQ(static_cast<int32_t>(c.received.size()), ReadComm32(&p));

        char destination[5] = {'\x55', '\x55', '\x55', '\x55', '\x55'};
        EXPECT_EQ(0, ReadBuff32(destination));
        EXPECT_EQ(c.yielded, std::string(destination, 3));
        EXPECT_EQ('\x55', destination[3]);
        EXPECT_EQ('\x55', destination[4]);
    }
}

TEST_F(DataTransfer, ReadBufferIsClearedBeforeEveryRead) {
    OpenPort(1);
    std::vector<unsigned char> full(SEVRINPORT_BUFFER_SIZE, 0xEE);
    FakeDeviceFeed(full.data(), static_cast<uint32_t>(full.size()));
    CommIoParams p = {100, 0, SEVRINPORT_BUFFER_SIZE, 0, 0};
    ASSERT_EQ(SEVRINPORT_BUFFER_SIZE, ReadComm32(&p));

    FakeDeviceFeed("Z", 1);
    p.count = 10;
    EXPECT_EQ(1, ReadComm32(&p));
    EXPECT_EQ('Z', g_portContext.readBuffer[0]);
    EXPECT_TRUE(AllZero(g_portContext.readBuffer, 1, SEVRINPORT_BUFFER_SIZE));

    // A read that times out with nothing, a failed one and a refused count
    // all leave zeros behind, even after a read that filled the buffer.
    enum { kTimeOut, kFailed, kRefused };
    for (int how : {kTimeOut, kFailed, kRefused}) {
        SCOPED_TRACE(how);
        FakeDeviceFeed(full.data(), static_cast<uint32_t>(full.size()));
        p.count = SEVRINPORT_BUFFER_SIZE;
        ASSERT_EQ(SEVRINPORT_BUFFER_SIZE, ReadComm32(&p));
        p.count = 3;
        if (how == kFailed) FakeDevicePush(kFakeRead, FakeFail(6));
        if (how == kTimeOut) FakeDeviceFeed("", 0);
        if (how == kRefused) p.count = -1;
        EXPECT_EQ(how == kTimeOut ? 0 : -1, ReadComm32(&p));
        EXPECT_EQ(0, p.transferred);
        EXPECT_TRUE(AllZero(g_portContext.readBuffer, 0, SEVRINPORT_BUFFER_SIZE));
        char destination[3] = {'x', 'x', 'x'};
        ReadBuff32(destination);
        EXPECT_EQ(std::string("\0\0\0", 3), std::string(destination, 3));
    }
}

} // namespace
