// WriteLogEntry on its own, and the callers going on when an entry is lost.
#include "support/port_test.h"

#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "diag/log_entry.h"
#include "oracles/open_descriptors.h"

namespace {

class LogEntry : public PortTest {};

TEST_F(LogEntry, CreatesThenAppendsWithEveryLineFeedAsCrLf) {
    ASSERT_FALSE(LogFileExists());
    WriteLogEntry("  first\n");
    EXPECT_EQ("  first\r\n", ReadLogFile());

    struct stat st;
    ASSERT_EQ(0, stat("Sevrinport.txt", &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(static_cast<mode_t>(S_IRUSR | S_IWUSR), st.st_mode & S_IRWXU);

    WriteLogEntry("  second\n");
    WriteLogEntry("no line feed");
    WriteLogEntry("");
    WriteLogEntry("\n\ntwo\n");
    EXPECT_EQ("  first\r\n  second\r\nno line feed\r\n\r\ntwo\r\n", ReadLogFile());
}

// Entries are widened through a small buffer, so long texts and runs of
// line feeds must come through whole wherever they fall.
TEST_F(LogEntry, LongTextsAndRunsOfLineFeedsComeThroughWhole) {
    const size_t lengths[] = {1, 63, 64, 65, 127, 128, 129, 255, 300};
    std::string expected;
    for (size_t n : lengths) {
        SCOPED_TRACE(n);
        std::string text(n, 'x');
        std::string widened(n, 'x');
        WriteLogEntry(text.c_str());
        expected += widened;

        std::string feeds(n, '\n');
        WriteLogEntry(feeds.c_str());
        for (size_t i = 0; i < n; ++i) expected += "\r\n";

        // A line feed at every position around the buffer's size.
        std::string mixed(n, 'y');
        mixed[n - 1] = '\n';
        WriteLogEntry(mixed.c_str());
        expected += mixed.substr(0, n - 1) + "\r\n";
    }
    EXPECT_EQ(expected, ReadLogFile());
}

// Each entry opens and closes the file: a caller logging for days must not
// run out of descriptors, whichever call wrote the entry.
TEST_F(LogEntry, LeavesNoFileOpen) {
    const int before = oracle::OpenDescriptors();
    ASSERT_GT(before, 0);
    for (int i = 0; i < 5; ++i) WriteLogEntry("  entry\n");
    FakeDeviceSetDefault(kFakeParseMode, FakeFail(87));
    CommStateParams state = {9600, 0, 8, 1, kSentinel};
    EXPECT_EQ(0, SetCommState32(&state));
    FakeDeviceSetDefault(kFakeWrite, FakeFail(6));
    CommIoParams io = {0, 0, 4, 0, kSentinel};
    EXPECT_EQ(-1, WriteComm32(&io));
    FakeDeviceSetDefault(kFakeLineStatus, FakeFail(6));
    CommErrorParams err = {9, 0, 0, 0};
    EXPECT_EQ(0, GetCommError32(&err));
    const std::string log = ReadLogFile();
    EXPECT_EQ(8, std::count(log.begin(), log.end(), '\n'));
    EXPECT_EQ(before, oracle::OpenDescriptors());
}

TEST_F(LogEntry, KeepsWhatTheFileHeldBefore) {
    FILE *f = fopen("Sevrinport.txt", "wb");
    ASSERT_NE(nullptr, f);
    fputs("  from an earlier load\r\n", f);
    fclose(f);

    WriteLogEntry("  now\n");
    EXPECT_EQ("  from an earlier load\r\n  now\r\n", ReadLogFile());
}

TEST_F(LogEntry, FollowsTheCurrentDirectory) {
    WriteLogEntry("  here\n");
    ASSERT_EQ(0, mkdir("elsewhere", 0700));
    ASSERT_EQ(0, chdir("elsewhere"));
    WriteLogEntry("  there\n");
    EXPECT_EQ("  there\r\n", ReadLogFile());
    ASSERT_EQ(0, chdir(".."));
    EXPECT_EQ("  here\r\n", ReadLogFile());
}

TEST_F(LogEntry, LastErrorIsZeroAfterwardsWrittenOrLost) {
    SetThreadLastError(1234);
    WriteLogEntry("  written\n");
    EXPECT_EQ(0u, ThreadLastError());

    ASSERT_EQ(0, mkdir("blocked", 0700));
    ASSERT_EQ(0, chdir("blocked"));
    ASSERT_EQ(0, mkdir("Sevrinport.txt", 0700));
    SetThreadLastError(1234);
    WriteLogEntry("  lost\n");
    EXPECT_EQ(0u, ThreadLastError());
}

// Wherever the log cannot be written (root ignores permission bits, so a
// directory in the file's place and a removed current directory stand in
// for a read-only one), each caller behaves as if the entry were written.
TEST_F(LogEntry, CallersGoOnWhenTheEntryIsLost) {
    for (bool removedCwd : {false, true}) {
        SCOPED_TRACE(removedCwd ? "current directory removed" : "directory in the way");
        ResetLibraryState();
        const std::string dir = scratchDir() + (removedCwd ? "/gone" : "/blocked");
        ASSERT_EQ(0, mkdir(dir.c_str(), 0700));
        ASSERT_EQ(0, chdir(dir.c_str()));
        if (removedCwd) {
            ASSERT_EQ(0, rmdir(dir.c_str()));
        } else {
            ASSERT_EQ(0, mkdir("Sevrinport.txt", 0700));
        }

        FakeDevicePush(kFakeParseMode, FakeFail(87));
        CommStateParams state = {9600, 0, 8, 1, kSentinel};
        EXPECT_EQ(0, SetCommState32(&state));
        EXPECT_EQ(0, state.status);
        EXPECT_EQ(0, FakeDeviceCalls(kFakeApplySettings));

        FakeDevicePush(kFakeWrite, FakeFail(6));
        CommIoParams io = {0, 0, 4, 0, kSentinel};
        EXPECT_EQ(-1, WriteComm32(&io));
        EXPECT_EQ(6, io.error);
        EXPECT_EQ(1, g_portContext.writeFailures);

        FakeDevicePush(kFakeLineStatus, FakeFail(6));
        CommErrorParams err = {9, 0, 0, 0};
        EXPECT_EQ(0, GetCommError32(&err));
        EXPECT_EQ(6, err.errors);

        ASSERT_EQ(2, g_dialogRecorder.count);
        EXPECT_STREQ("Write 4 bytes", g_dialogRecorder.dialogs[0].title);
        EXPECT_STREQ("  GetCommError error = 0x6:6; ID=9:-1\n", g_dialogRecorder.dialogs[1].title);
        EXPECT_EQ(0u, ThreadLastError());
        ASSERT_EQ(0, chdir(scratchDir().c_str()));
    }
}

} // namespace
