// WriteBuff32, WriteComm32, ReadComm32 and ReadBuff32 over the virtual
// null-modem cable: the library holds the near end, the test the far end.
#include "support/sevrinport_fixture.h"

#include "oracles/log_entries.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

namespace {

// Every nonzero byte value, over and over: a zero would end a staged string.
std::string NonzeroPattern(size_t length, unsigned offset) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>(1 + (i + offset) % 255);
    return bytes;
}

std::string Hex(const std::string &bytes) {
    std::string text;
    char b[4];
    for (size_t i = 0; i < bytes.size(); ++i) {
        snprintf(b, sizeof b, "%02x ", static_cast<unsigned char>(bytes[i]));
        text += b;
    }
    return text;
}

// What the last ReadComm32 left in the library's read buffer, as the spy
// saw the platform fill it.
std::string ReadBufferAfterLastRead(size_t length) {
    return std::string(static_cast<const char *>(Spy().readBuffer), length);
}

} // namespace

class DataTransferTest : public SevrinportTest {
protected:
    void SetUp() override {
        SevrinportTest::SetUp();
        if (HasFatalFailure()) return;
        farEnd_.Reset(OpenPortDirectly(kCableFarPort));
        ASSERT_TRUE(farEnd_.valid()) << "far end COM3 did not open";
        ASSERT_TRUE(ResetLine(farEnd_.get()));
        near_ = OpenThroughLibrary(kCablePort);
        ASSERT_GT(near_, 0);
    }

    void TearDown() override {
        if (near_ > 0) {
            EXPECT_NE(CloseThroughLibrary(near_), 0);
        }
        farEnd_.Reset();
        SevrinportTest::TearDown();
    }

    // The far end sends; returns once the near end's queue holds it all.
    void FarEndSends(const std::string &bytes) {
        ASSERT_TRUE(SendBytes(farEnd_.get(), bytes.data(), static_cast<DWORD>(bytes.size())));
        ASSERT_TRUE(WaitForInputQueue(AsHandle(near_), static_cast<DWORD>(bytes.size()), 2000));
    }

    CommIoParams ReadRecord(int32_t count) {
        CommIoParams io = {near_, kSentinel, count, kSentinel, kSentinel};
        return io;
    }

    ScopedHandle farEnd_;
    int32_t near_ = -1;
};

TEST_F(DataTransferTest, StagedBytesAndTheirZeroFillReachTheFarEnd) {
    EXPECT_EQ(dll().WriteBuff32("abc"), 0);
    // Slot 0 holds the far end's own handle: were it used, the bytes would
    // come back to the near end instead.
    CommIoParams io = {AsSlot(farEnd_.get()), kSentinel, 5, kSentinel, kSentinel};
    EXPECT_EQ(dll().WriteComm32(&io), 5);
    EXPECT_EQ(io.transferred, 5);
    EXPECT_EQ(io.error, kSentinel);
    EXPECT_EQ(io.reserved1, kSentinel);
    EXPECT_EQ(io.handle, AsSlot(farEnd_.get()));
    EXPECT_EQ(Spy().writeHandle, AsHandle(near_));
    EXPECT_EQ(Hex(ReceiveBytes(farEnd_.get(), 5, 2000)), "61 62 63 00 00 ");
    EXPECT_TRUE(dialogs_.seen().empty());
}

TEST_F(DataTransferTest, ReadBuff32YieldsThreeBytesAndWritesNoFurther) {
    FarEndSends("xyzw");
    CommIoParams io = ReadRecord(4);
    EXPECT_EQ(dll().ReadComm32(&io), 4);
    EXPECT_EQ(io.transferred, 4);
    EXPECT_EQ(io.error, kSentinel);
    EXPECT_EQ(io.reserved1, kSentinel);

    char destination[5] = {'#', '#', '#', '#', '#'};
    EXPECT_EQ(dll().ReadBuff32(destination), 0);
    EXPECT_EQ(std::string(destination, 3), "xyz");
    EXPECT_EQ(destination[3], '#') << "ReadBuff32 wrote past its third byte";
    EXPECT_TRUE(dialogs_.seen().empty());
}

TEST_F(DataTransferTest, ReadOfNothingEndsAtTheTimeOutWithACleanBuffer) {
    // Something in the buffer first, so that clearing it shows.
    FarEndSends("pq");
    CommIoParams first = ReadRecord(2);
    ASSERT_EQ(dll().ReadComm32(&first), 2);
    char destination[3] = {'#', '#', '#'};
    dll().ReadBuff32(destination);
    EXPECT_EQ(std::string(destination, 3), std::string("pq\0", 3));

    // The library sets no time-out; the test's own one ends this read.
    ASSERT_TRUE(SetReadTimeout(AsHandle(near_), 200));
    CommIoParams io = ReadRecord(4);
    const DWORD start = GetTickCount();
    EXPECT_EQ(dll().ReadComm32(&io), 0);
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_EQ(io.transferred, 0);
    EXPECT_EQ(io.error, kSentinel);
    memset(destination, '#', sizeof destination);
    dll().ReadBuff32(destination);
    EXPECT_EQ(std::string(destination, 3), std::string(3, '\0'));
    EXPECT_TRUE(dialogs_.seen().empty());
}

TEST_F(DataTransferTest, ReadUsesTheHandleInItsRecord) {
    // The context holds COM2; the record names a port the test opened itself.
    ScopedHandle other(OpenPortDirectly(kWideCablePort));
    ScopedHandle otherFar(OpenPortDirectly(kWideCableFarPort));
    ASSERT_TRUE(other.valid() && otherFar.valid());
    ASSERT_TRUE(ResetLine(other.get()) && ResetLine(otherFar.get()));
    ASSERT_TRUE(SendBytes(otherFar.get(), "r", 1));
    ASSERT_TRUE(WaitForInputQueue(other.get(), 1, 2000));

    CommIoParams io = {AsSlot(other.get()), kSentinel, 1, kSentinel, kSentinel};
    EXPECT_EQ(dll().ReadComm32(&io), 1);
    EXPECT_EQ(Spy().readHandle, other.get());
    char destination[3];
    dll().ReadBuff32(destination);
    EXPECT_EQ(std::string(destination, 3), std::string("r\0\0", 3));
}

TEST_F(DataTransferTest, AFullBufferOfEveryNonzeroValueArrivesIntactBothWays) {
    const std::string outgoing = NonzeroPattern(1024, 0);
    // One byte longer than the buffer: only 1024 can be staged.
    const std::string source = outgoing + "Z";
    EXPECT_EQ(dll().WriteBuff32(source.c_str()), 0);
    CommIoParams write = {0, kSentinel, 1024, kSentinel, kSentinel};
    EXPECT_EQ(dll().WriteComm32(&write), 1024);
    EXPECT_EQ(write.transferred, 1024);
    EXPECT_TRUE(ReceiveBytes(farEnd_.get(), 1024, 2000) == outgoing) << "the far end received other bytes";
    EXPECT_FALSE(WaitForInputQueue(farEnd_.get(), 1, 100)) << "more than the buffer went out";

    const std::string incoming = NonzeroPattern(1024, 77);
    FarEndSends(incoming);
    CommIoParams read = ReadRecord(1024);
    EXPECT_EQ(dll().ReadComm32(&read), 1024);
    EXPECT_EQ(read.transferred, 1024);
    EXPECT_TRUE(ReadBufferAfterLastRead(1024) == incoming) << "the read buffer holds other bytes";
    char destination[3];
    dll().ReadBuff32(destination);
    EXPECT_EQ(std::string(destination, 3), incoming.substr(0, 3));
    EXPECT_TRUE(dialogs_.seen().empty());
}

TEST_F(DataTransferTest, ALongerDeliveryIsReadAtMostABufferAtATime) {
    const std::string staged = NonzeroPattern(1024, 9);
    dll().WriteBuff32((staged + "!").c_str());

    const std::string incoming(2000, 'w');
    FarEndSends(incoming);
    ASSERT_TRUE(SetReadTimeout(AsHandle(near_), 100));
    size_t total = 0;
    for (int reads = 0; reads < 4; ++reads) {
        CommIoParams io = ReadRecord(2000);
        const int32_t got = dll().ReadComm32(&io);
        ASSERT_GE(got, 0);
        EXPECT_LE(got, 1024);
        EXPECT_LE(Spy().readCount, 1024u) << "the platform was asked for more than the buffer holds";
        if (got == 0) break;
        total += static_cast<size_t>(got);
    }
    EXPECT_EQ(total, incoming.size()) << "bytes lost or invented";

    // The read buffer's neighbour is untouched: the staged data goes out as staged.
    CommIoParams write = {0, kSentinel, 1024, kSentinel, kSentinel};
    EXPECT_EQ(dll().WriteComm32(&write), 1024);
    EXPECT_TRUE(ReceiveBytes(farEnd_.get(), 1024, 2000) == staged) << "staged write data was overwritten";
}

TEST_F(DataTransferTest, CountsAreBoundedByTheBuffer) {
    struct Case {
        int32_t count;
        int32_t result;
        int readsAsked; // ReadFile calls made
        DWORD asked;    // count handed to ReadFile
    };
    const Case cases[] = {
        {0, 0, 1, 0}, {1025, 0, 1, 1024}, {INT_MAX, 0, 1, 1024}, {-1, -1, 0, 0}, {INT_MIN, -1, 0, 0},
    };
    ASSERT_TRUE(SetReadTimeout(AsHandle(near_), 50));
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.count);
        dialogs_.Clear();
        const int readsBefore = Spy().reads;
        CommIoParams io = ReadRecord(c.count);
        EXPECT_EQ(dll().ReadComm32(&io), c.result);
        EXPECT_EQ(io.transferred, 0);
        EXPECT_EQ(Spy().reads - readsBefore, c.readsAsked);
        if (c.readsAsked > 0) {
            EXPECT_EQ(Spy().readCount, c.asked);
        }
        if (c.result == -1) {
            EXPECT_EQ(io.error, ERROR_INVALID_PARAMETER);
            ASSERT_EQ(dialogs_.seen().size(), 1u);
            char title[32];
            snprintf(title, sizeof title, "Read %d bytes", c.count);
            EXPECT_EQ(dialogs_.seen()[0].title, title);
            EXPECT_EQ(dialogs_.seen()[0].body, "Read Error");
        } else {
            EXPECT_EQ(io.error, kSentinel);
            EXPECT_TRUE(dialogs_.seen().empty());
        }
    }
    EXPECT_FALSE(FileExists(kLogFileName)) << "read failures are not logged";

    // A write beyond the buffer sends the buffer and says so.
    dll().WriteBuff32(NonzeroPattern(1100, 0).c_str());
    CommIoParams write = {0, kSentinel, 1025, kSentinel, kSentinel};
    EXPECT_EQ(dll().WriteComm32(&write), 1024);
    EXPECT_EQ(Spy().writeCount, 1024u);
    EXPECT_EQ(ReceiveBytes(farEnd_.get(), 1024, 2000).size(), 1024u);
    EXPECT_FALSE(WaitForInputQueue(farEnd_.get(), 1, 100)) << "more than the buffer went out";
}

// A fresh load has reported no write failure yet, so the count starts at 0.
typedef SevrinportTest WriteFailureTest;

TEST_F(WriteFailureTest, OnlyTheFirstThreeFailuresAreShownAndLogged) {
    std::vector<std::string> logAtDialog;
    dialogs_.set_on_show([&](const SeenDialog &) { logAtDialog.push_back(LogContent()); });

    dll().WriteBuff32("abcde");
    std::string expectedLog;
    for (int failure = 1; failure <= 3; ++failure) {
        SCOPED_TRACE(failure);
        CommIoParams io = {0, kSentinel, 5, kSentinel, kSentinel};
        EXPECT_EQ(dll().WriteComm32(&io), -1);
        const DWORD code = Spy().writeLastError;
        ASSERT_NE(code, 0u) << "writing with no port open did not fail";
        EXPECT_EQ(io.error, static_cast<int32_t>(code));
        EXPECT_EQ(io.transferred, 0);
        ASSERT_EQ(dialogs_.seen().size(), static_cast<size_t>(failure));
        EXPECT_EQ(dialogs_.seen().back().title, "Write 5 bytes");
        EXPECT_EQ(dialogs_.seen().back().body, "Write Error");
        // The entry follows the dialog.
        EXPECT_EQ(logAtDialog.back(), expectedLog);
        expectedLog += oracle::WriteEntry(code);
        EXPECT_EQ(LogContent(), expectedLog);
    }

    // From the fourth on: -1, nothing shown or logged, error left as it was;
    // neither a good write nor an open and a close starts the count again.
    for (int failure = 4; failure <= 5; ++failure) {
        SCOPED_TRACE(failure);
        CommIoParams io = {0, kSentinel, 5, kSentinel, kSentinel};
        EXPECT_EQ(dll().WriteComm32(&io), -1);
        EXPECT_EQ(io.error, kSentinel);
    }
    const int32_t handle = OpenThroughLibrary(kLoopbackPort);
    ASSERT_GT(handle, 0);
    CommIoParams good = {0, kSentinel, 5, kSentinel, kSentinel};
    EXPECT_EQ(dll().WriteComm32(&good), 5);
    EXPECT_NE(CloseThroughLibrary(handle), 0);
    CommIoParams after = {0, kSentinel, 5, kSentinel, kSentinel};
    EXPECT_EQ(dll().WriteComm32(&after), -1);
    EXPECT_EQ(after.error, kSentinel);

    EXPECT_EQ(dialogs_.seen().size(), 3u);
    EXPECT_EQ(LogContent(), expectedLog);
}
