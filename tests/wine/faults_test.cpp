// Faults the library meets in a caller's process: a peer that goes away in
// the middle of a stream, a log that cannot be written, and a current
// directory that moves between calls.
#include "support/sevrinport_fixture.h"

#include <stdio.h>

#include "oracles/log_entries.h"
#include "oracles/log_file.h"
#include "support/cable_control.h"

namespace {

// Reads end at this time-out at the latest; a call that takes much longer
// than it is a hang.
const DWORD kFaultReadTimeoutMs = 200;
const DWORD kHangLimitMs = 3000;

std::string DirectoryOf(const std::string &parent, const char *name) { return parent + "\\" + name; }

} // namespace

class CableFaultTest : public SevrinportTest {
protected:
    void SetUp() override {
        SevrinportTest::SetUp();
        if (HasFatalFailure()) return;
        std::string reason;
        ASSERT_TRUE(CableControlAvailable(&reason)) << reason;
    }

    void TearDown() override {
        // Later tests use the cable: it is back whatever happened here.
        farEnd_.Reset();
        EXPECT_TRUE(MendCable(kCableA)) << "cable a did not come back";
        SevrinportTest::TearDown();
    }

    void OpenBothEnds() {
        farEnd_.Reset(OpenPortDirectly(kCableFarPort));
        ASSERT_TRUE(farEnd_.valid()) << "far end COM3 did not open";
        ASSERT_TRUE(ResetLine(farEnd_.get()));
        near_ = OpenThroughLibrary(kCablePort);
        ASSERT_GT(near_, 0);
        ASSERT_TRUE(SetReadTimeout(AsHandle(near_), kFaultReadTimeoutMs));
    }

    // One exchange each way, each checked whole.
    void RoundTrip(const std::string &out, const std::string &in) {
        dll().WriteBuff32(out.c_str());
        CommIoParams write = {0, kSentinel, static_cast<int32_t>(out.size()), kSentinel, kSentinel};
        ASSERT_EQ(dll().WriteComm32(&write), static_cast<int32_t>(out.size()));
        ASSERT_EQ(ReceiveBytes(farEnd_.get(), static_cast<DWORD>(out.size()), 2000), out);
        ASSERT_TRUE(SendBytes(farEnd_.get(), in.data(), static_cast<DWORD>(in.size())));
        ASSERT_TRUE(WaitForInputQueue(AsHandle(near_), static_cast<DWORD>(in.size()), 2000));
        CommIoParams read = {near_, kSentinel, static_cast<int32_t>(in.size()), kSentinel, kSentinel};
        ASSERT_EQ(dll().ReadComm32(&read), static_cast<int32_t>(in.size()));
        char first[3];
        dll().ReadBuff32(first);
        ASSERT_EQ(std::string(first, 3), in.substr(0, 3));
    }

    ScopedHandle farEnd_;
    int32_t near_ = -1;
};

TEST_F(CableFaultTest, FarEndVanishingMidStreamFailsCleanlyAndALaterOpenWorks) {
    OpenBothEnds();
    ASSERT_FALSE(HasFatalFailure());
    RoundTrip("before-1", "reply-1");
    RoundTrip("before-2", "reply-2");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(dialogs_.seen().empty());

    ASSERT_TRUE(CutCable(kCableA));

    // Writes: every one fails, the first three are shown and logged with the
    // platform's code, the later ones are silent and leave error alone.
    dll().WriteBuff32("after the cut");
    std::string expectedLog;
    for (int attempt = 1; attempt <= 5; ++attempt) {
        SCOPED_TRACE(attempt);
        CommIoParams io = {near_, kSentinel, 13, kSentinel, kSentinel};
        const DWORD start = GetTickCount();
        EXPECT_EQ(dll().WriteComm32(&io), -1);
        EXPECT_LT(GetTickCount() - start, kHangLimitMs) << "a write to a vanished peer hung";
        const DWORD code = Spy().writeLastError;
        if (attempt <= 3) {
            ASSERT_NE(code, 0u) << "a write to a vanished peer reported no error";
            EXPECT_EQ(io.error, static_cast<int32_t>(code));
            ASSERT_EQ(dialogs_.seen().size(), static_cast<size_t>(attempt));
            EXPECT_EQ(dialogs_.seen().back().title, "Write 13 bytes");
            EXPECT_EQ(dialogs_.seen().back().body, "Write Error");
            expectedLog += oracle::WriteEntry(code);
        } else {
            EXPECT_EQ(io.error, kSentinel);
            EXPECT_EQ(dialogs_.seen().size(), 3u);
        }
        EXPECT_EQ(LogContent(), expectedLog);
    }

    // Reads: each ends within its time-out. A vanished pty peer reads as an
    // empty line here; a failure, should the platform report one, must come
    // with its dialog and its code, and is never logged.
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        dialogs_.Clear();
        CommIoParams io = {near_, kSentinel, 16, kSentinel, kSentinel};
        const DWORD start = GetTickCount();
        const int32_t got = dll().ReadComm32(&io);
        EXPECT_LT(GetTickCount() - start, kHangLimitMs) << "a read from a vanished peer hung";
        if (got == -1) {
            EXPECT_EQ(io.error, static_cast<int32_t>(Spy().readLastError));
            EXPECT_NE(io.error, 0);
            ASSERT_EQ(dialogs_.seen().size(), 1u);
            EXPECT_EQ(dialogs_.seen()[0].title, "Read 16 bytes");
            EXPECT_EQ(dialogs_.seen()[0].body, "Read Error");
        } else {
            EXPECT_EQ(got, 0) << "bytes from a peer that is gone";
            EXPECT_EQ(io.transferred, 0);
            EXPECT_EQ(io.error, kSentinel);
            EXPECT_TRUE(dialogs_.seen().empty());
            char first[3] = {'#', '#', '#'};
            dll().ReadBuff32(first);
            EXPECT_EQ(std::string(first, 3), std::string(3, '\0'));
        }
    }
    EXPECT_EQ(LogContent(), expectedLog) << "a read failure was logged";

    // The dead port still closes, and a live one opens and carries data.
    dialogs_.Clear();
    EXPECT_NE(CloseThroughLibrary(near_), 0);
    EXPECT_FALSE(HandleIsOpen(AsHandle(near_)));
    near_ = -1;
    EXPECT_TRUE(dialogs_.seen().empty());
    farEnd_.Reset();

    ASSERT_TRUE(MendCable(kCableA));
    OpenBothEnds();
    ASSERT_FALSE(HasFatalFailure());
    RoundTrip("after-mend", "welcome back");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_EQ(LogContent(), expectedLog);
    EXPECT_NE(CloseThroughLibrary(near_), 0);
    near_ = -1;
}

namespace {

// What a call handed back: its result and every slot of its record.
struct Outcome {
    std::string call;
    int32_t result;
    int32_t slots[5];
    bool operator==(const Outcome &other) const {
        if (call != other.call || result != other.result) return false;
        for (int i = 0; i < 5; ++i)
            if (slots[i] != other.slots[i]) return false;
        return true;
    }
};

void PrintTo(const Outcome &o, std::ostream *os) {
    *os << o.call << " -> " << o.result << " [" << o.slots[0] << " " << o.slots[1] << " " << o.slots[2] << " "
        << o.slots[3] << " " << o.slots[4] << "]";
}

} // namespace

class LogFaultTest : public SevrinportTest {
protected:
    // Every kind of logged failure, and calls around them that succeed:
    // with no port (the rejected mode string, four write failures of which
    // three are reported, a failed line query), then on the loopback plug
    // (a rejected mode string on an open port, a good write and read).
    std::vector<Outcome> RunCalls() {
        std::vector<Outcome> outcomes;
        CommStateParams state = {9600, 'e', 8, 1, kSentinel};
        outcomes.push_back(Outcome{"SetCommState32 no port",
                                   dll().SetCommState32(&state),
                                   {state.baudRate, state.parity, state.dataBits, state.stopBits, state.status}});
        dll().WriteBuff32("12345");
        for (int i = 0; i < 4; ++i) {
            CommIoParams io = {0, kSentinel, 5, kSentinel, kSentinel};
            outcomes.push_back(Outcome{"WriteComm32 no port",
                                       dll().WriteComm32(&io),
                                       {io.handle, io.reserved1, io.count, io.transferred, io.error}});
        }
        CommErrorParams line = {99, kSentinel, kSentinel, kSentinel};
        outcomes.push_back(Outcome{
            "GetCommError32 no port", dll().GetCommError32(&line), {line.id, line.inQueue, line.errors, line.ok, 0}});

        const int32_t handle = OpenThroughLibrary(kLoopbackPort);
        CommStateParams rejected = {9600, 0, 8, 3, kSentinel};
        outcomes.push_back(
            Outcome{"SetCommState32 stop=3",
                    dll().SetCommState32(&rejected),
                    {rejected.baudRate, rejected.parity, rejected.dataBits, rejected.stopBits, rejected.status}});
        CommIoParams write = {0, kSentinel, 5, kSentinel, kSentinel};
        outcomes.push_back(Outcome{"WriteComm32 loopback",
                                   dll().WriteComm32(&write),
                                   {write.handle, write.reserved1, write.count, write.transferred, write.error}});
        WaitForInputQueue(AsHandle(handle), 5, 2000);
        CommIoParams read = {handle, kSentinel, 5, kSentinel, kSentinel};
        outcomes.push_back(Outcome{"ReadComm32 loopback",
                                   dll().ReadComm32(&read),
                                   {0, read.reserved1, read.count, read.transferred, read.error}});
        char echoed[3];
        dll().ReadBuff32(echoed);
        outcomes.push_back(Outcome{"ReadBuff32", 0, {echoed[0], echoed[1], echoed[2], 0, 0}});
        outcomes.push_back(Outcome{"CloseComm32", CloseThroughLibrary(handle) != 0 ? 1 : 0, {0, 0, 0, 0, 0}});
        return outcomes;
    }

    std::vector<std::string> DialogTexts() const {
        std::vector<std::string> texts;
        for (size_t i = 0; i < dialogs_.seen().size(); ++i)
            texts.push_back(dialogs_.seen()[i].title + " | " + dialogs_.seen()[i].body);
        return texts;
    }
};

// We run as root, so permission bits would not stop a write: the log's
// name is taken by a directory instead. (Win32 refuses to remove a current
// directory, so a vanished one cannot be made from here.)
TEST_F(LogFaultTest, UnwritableLogLosesEntriesSilentlyAndEveryCallReturnsAsBefore) {
    const std::vector<Outcome> reference = RunCalls();
    const std::vector<std::string> referenceDialogs = DialogTexts();
    ASSERT_EQ(referenceDialogs.size(), 4u) << "three write failures and one line query";
    const std::string referenceLog = LogContent();
    ASSERT_NE(referenceLog, "");

    const std::string blocked = DirectoryOf(scratch_.path(), "blocked");
    const std::string logDirectory = DirectoryOf(blocked, kLogFileName);
    ASSERT_TRUE(CreateDirectoryA(blocked.c_str(), NULL));
    ASSERT_TRUE(CreateDirectoryA(logDirectory.c_str(), NULL));
    ASSERT_TRUE(SetCurrentDirectoryA(blocked.c_str()));
    Reload();
    dialogs_.Clear();
    const std::vector<Outcome> outcomes = RunCalls();
    const std::vector<std::string> dialogTexts = DialogTexts();
    ASSERT_TRUE(SetCurrentDirectoryA(scratch_.path().c_str()));

    EXPECT_EQ(outcomes, reference);
    EXPECT_EQ(dialogTexts, referenceDialogs);
    const DWORD attributes = GetFileAttributesA(logDirectory.c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0);
    EXPECT_TRUE(RemoveDirectoryA(logDirectory.c_str())) << "something was written into the blocking directory";
    RemoveDirectoryA(blocked.c_str());
    EXPECT_EQ(LogContent(), referenceLog) << "an entry went to another directory instead";
}

TEST_F(LogFaultTest, EntriesFollowTheCurrentDirectoryFromCallToCall) {
    const std::string home = scratch_.path();
    const std::string second = DirectoryOf(home, "second");
    const std::string third = DirectoryOf(home, "third");
    ASSERT_TRUE(CreateDirectoryA(second.c_str(), NULL));
    ASSERT_TRUE(CreateDirectoryA(third.c_str(), NULL));

    CommStateParams state = {9600, 0, 8, 1, kSentinel};
    EXPECT_EQ(dll().SetCommState32(&state), 0);
    const std::string settingsEntry = oracle::SettingsEntry(Spy().parseLastError);

    ASSERT_TRUE(SetCurrentDirectoryA(second.c_str()));
    dll().WriteBuff32("x");
    CommIoParams io = {0, kSentinel, 1, kSentinel, kSentinel};
    EXPECT_EQ(dll().WriteComm32(&io), -1);
    const std::string writeEntry = oracle::WriteEntry(Spy().writeLastError);

    ASSERT_TRUE(SetCurrentDirectoryA(third.c_str()));
    CommErrorParams line = {31, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(dll().GetCommError32(&line), 0);
    const std::string lineEntry = oracle::LineQueryEntry(Spy().lineQueryLastError, 31, -1);

    // Back again: appended to the file that is already there.
    ASSERT_TRUE(SetCurrentDirectoryA(home.c_str()));
    EXPECT_EQ(dll().SetCommState32(&state), 0);

    EXPECT_EQ(oracle::ReadLogFile(DirectoryOf(home, kLogFileName)), settingsEntry + settingsEntry);
    EXPECT_EQ(oracle::ReadLogFile(DirectoryOf(second, kLogFileName)), writeEntry);
    EXPECT_EQ(oracle::ReadLogFile(DirectoryOf(third, kLogFileName)), lineEntry);

    DeleteFileA(DirectoryOf(second, kLogFileName).c_str());
    DeleteFileA(DirectoryOf(third, kLogFileName).c_str());
    RemoveDirectoryA(second.c_str());
    RemoveDirectoryA(third.c_str());
}
