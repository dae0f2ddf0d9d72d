// Turning the trace on and where its lines go: off by default, the
// environment before the settings file, the path fixed at load, a path
// that cannot be written, the debugger, and rotation past the size limit.
#include "support/trace_test.h"

#include "trace/trace_process.h"

#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

typedef TraceTest TraceOutput;

std::vector<std::string> FilesIn(const std::string &dir) {
    std::vector<std::string> names;
    DIR *d = opendir(dir.c_str());
    if (d == nullptr) return names;
    while (const dirent *e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..") names.push_back(e->d_name);
    closedir(d);
    return names;
}

TEST_F(TraceOutput, OffUnlessAskedForAndThenNoFileIsMade) {
    for (const char *value : {static_cast<const char *>(nullptr), ""}) {
        SCOPED_TRACE(value == nullptr ? "unset" : "empty");
        FakeEnvironmentSet("SEVRINPORT_TRACE", value);
        FakeSettingSet("Trace", "Output", value);
        TraceStart();
        EXPECT_FALSE(g_traceOn);
        OpenPort(1);
        WriteBuff32("x");
        TraceStop();
        EXPECT_TRUE(FilesIn(scratchDir()).empty());
    }
}

TEST_F(TraceOutput, TheEnvironmentWinsOverTheSettingsFile) {
    FakeSettingSet("Trace", "Output", "from-settings.txt");
    TraceStart();
    EXPECT_TRUE(g_traceOn);
    TraceStop();
    EXPECT_EQ(std::vector<std::string>{"from-settings.txt"}, FilesIn(scratchDir()));

    remove("from-settings.txt");
    StartTrace("from-environment.txt");
    TraceStop();
    EXPECT_EQ(std::vector<std::string>{"from-environment.txt"}, FilesIn(scratchDir()));
}

// Resolved once, at load: a later change of directory moves the log (as it
// always has) but not the trace.
TEST_F(TraceOutput, ARelativePathIsFixedAtLoad) {
    StartTrace("trace.txt");
    ASSERT_EQ(0, mkdir("elsewhere", 0700));
    ASSERT_EQ(0, chdir("elsewhere"));
    FakeDevicePush(kFakeWrite, FakeFail(6));
    CommIoParams p = {0, 0, 1, 0, 0};
    EXPECT_EQ(-1, WriteComm32(&p));
    TraceStop();
    EXPECT_EQ(std::vector<std::string>{"Sevrinport.txt"}, FilesIn("."));
    ASSERT_EQ(0, chdir(".."));
    EXPECT_EQ(1, CountOf(CallLines(), "WriteComm32 {"));
}

TEST_F(TraceOutput, KeepsWhatTheFileHeldBefore) {
    FILE *f = fopen(tracePath(), "wb");
    ASSERT_NE(nullptr, f);
    fputs("an earlier run\r\n", f);
    fclose(f);
    StartTrace(tracePath());
    WriteBuff32("now");
    TraceStop();
    const std::string all = FileContent(tracePath());
    EXPECT_EQ(0u, all.find("an earlier run\r\n0.000000 pid 4242 Sevrinport "));
    EXPECT_EQ(1, CountOf(all, "WriteBuff32 \"now\""));
}

// A trace asked for that cannot be opened stays off, the calls as ever, and
// says so once: where it tried and why, for the log and the debugger alike.
TEST_F(TraceOutput, AnUnwritablePathLeavesTheTraceOffAndSaysWhy) {
    ASSERT_EQ(0, mkdir("in-the-way", 0700));
    const std::string tooLong(600, 'x');
    const std::string here = scratchDir() + "/";
    const struct {
        std::string path;
        std::string entry; // "" for none
    } cases[] = {
        {"in-the-way", "  Trace file " + here +
                           "in-the-way cannot be opened (error 0x15:21 (message 21)): there is no "
                           "trace\n"},
        {"missing/trace.txt", "  Trace file " + here +
                                  "missing/trace.txt cannot be opened (error 0x2:2 (message 2)): "
                                  "there is no trace\n"},
        {tooLong, "  Trace file " + tooLong.substr(0, 519) +
                      " cannot be opened (error 0xce:206 (message 206)): "
                      "there is no trace\n"},
        {"", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.path);
        ResetLibraryState();
        FakeTraceOutputReset();
        FakeEnvironmentSet("SEVRINPORT_TRACE", c.path.c_str());
        const char *refused = TraceStart();
        EXPECT_FALSE(g_traceOn);
        EXPECT_EQ(c.entry, refused != nullptr ? refused : "");
        EXPECT_EQ(c.entry, FakeDebuggerOutput());
        FakeDevicePush(kFakeWrite, FakeFail(6));
        CommIoParams p = {0, 0, 1, 0, kSentinel};
        EXPECT_EQ(-1, WriteComm32(&p));
        EXPECT_EQ(6, p.error);
        TraceStop();
    }
    EXPECT_EQ(2u, FilesIn(scratchDir()).size()); // the directory and the log
    EXPECT_TRUE(FilesIn("in-the-way").empty());

    g_fakeProcess.threadingFails = true;
    StartTrace(tracePath());
    EXPECT_FALSE(g_traceOn);
}

// Lines that cannot be written are lost, the later ones still come.
TEST_F(TraceOutput, LinesLostToAFullDiskAreDroppedAndTheTraceGoesOn) {
    StartTrace(tracePath());
    FakeTraceDiskFull(true);
    WriteBuff32("lost");
    FakeTraceDiskFull(false);
    WriteBuff32("kept");
    EXPECT_EQ("0.000000 pid 4242 tid 7 WriteBuff32 \"kept\" = 0 (0 us)\r\n", CallLines());
}

// When the process ends, its other threads are gone, perhaps holding the
// writer's lock: the last line goes without it.
TEST_F(TraceOutput, TheLastLineOfAnEndingProcessNeedsNoLock) {
    StartTrace(tracePath());
    TraceLock(); // as a thread that ended in the middle of a line leaves it
    TraceStop(true);
    TraceUnlock();
    EXPECT_FALSE(g_traceOn);
    EXPECT_EQ("0.000000 pid 4242 Sevrinport unloaded\r\n", CallLines());
}

TEST_F(TraceOutput, TheDebuggerGetsEveryLineWithoutItsLineEnd) {
    StartTrace("DEBUGGER");
    EXPECT_TRUE(FilesIn(scratchDir()).empty());
    FakeDeviceFeed("hi", 2);
    CommIoParams p = {100, 0, 2, 0, 0};
    ReadComm32(&p);
    TraceStop();
    const std::string out = FakeDebuggerOutput();
    EXPECT_EQ(0u, out.find("0.000000 pid 4242 Sevrinport trace format 2, library 4.0.0.6 ")) << out;
    EXPECT_NE(std::string::npos, out.find(" local time, no settings file\n"))
        << "no rotation for the debugger: " << out;
    EXPECT_NE(std::string::npos, out.find("transferred=2 error=0} = 2 (0 us)\n"
                                          "    received   0000  68 69                                            hi\n"
                                          "0.000000 pid 4242 Sevrinport unloaded\n"))
        << out;
    EXPECT_EQ(std::string::npos, out.find('\r'));
}

// Only the word itself means the debugger: a file whose name begins with it
// is a file like any other.
TEST_F(TraceOutput, AFileNamedLikeTheDebuggerIsAFile) {
    for (const char *name : {"debugger.log", "debuggers", "Debugger.txt"}) {
        SCOPED_TRACE(name);
        FakeTraceOutputReset();
        StartTrace(name);
        WriteBuff32("to the file");
        TraceStop();
        EXPECT_STREQ("", FakeDebuggerOutput());
        EXPECT_EQ(1, CountOf(FileContent(name), "WriteBuff32 \"to the file\""));
    }
}

TEST_F(TraceOutput, TheLimitFromTheEnvironmentOrTheSettingsFile) {
    const struct {
        const char *variable, *setting;
        unsigned long long limit;
    } cases[] = {
        {nullptr, nullptr, 67108864},
        {"1000", nullptr, 1000},
        {"16K", nullptr, 16384},
        {"2mb", "5", 2097152},
        {"1G", nullptr, 1073741824},
        {nullptr, "300", 300},
        {"0", nullptr, 67108864},
        {"ten", "7", 67108864},
        {"12Q", nullptr, 67108864},
        {"-5", nullptr, 67108864},
        {"99999999999999999999", nullptr, 67108864},
        {"1024G", nullptr, 1099511627776},
        {"17179869184G", nullptr, 67108864}, // would wrap to 0: a rotation at every line
        {"1025G", "9", 67108864},
        {nullptr, "1099511627777", 67108864},
        {nullptr, "", 67108864},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << (c.variable ? c.variable : "-") << " / " << (c.setting ? c.setting : "-"));
        FakeEnvironmentSet("SEVRINPORT_TRACE_LIMIT", c.variable);
        FakeSettingSet("Trace", "Limit", c.setting);
        remove(tracePath());
        StartTrace(tracePath());
        EXPECT_NE(std::string::npos, FileContent(tracePath()).find(", past " + std::to_string(c.limit) + " bytes "));
        TraceStop();
    }
}

// Past the limit the file moves to its old name, replacing the one before,
// and a new one begins with the first line again: never more than two
// files, neither past the limit, and no line lost between them.
TEST_F(TraceOutput, RotatesOncePastTheLimitKeepingOneOldFile) {
    const size_t kLimit = 700;
    FakeEnvironmentSet("SEVRINPORT_TRACE_LIMIT", std::to_string(kLimit).c_str());
    StartTrace(tracePath());
    const std::string old = std::string(tracePath()) + ".old";
    for (int i = 0; i < 40; ++i) {
        WriteBuff32(("call " + std::to_string(i)).c_str());
        EXPECT_LE(FileContent(tracePath()).size(), kLimit) << i;
        EXPECT_LE(FileContent(old).size(), kLimit) << i;
    }
    TraceStop();
    std::vector<std::string> files = FilesIn(scratchDir());
    std::sort(files.begin(), files.end());
    EXPECT_EQ((std::vector<std::string>{"trace.txt", "trace.txt.old"}), files);

    const std::string previous = FileContent(old);
    const std::string current = FileContent(tracePath());
    for (const std::string *file : {&previous, &current})
        EXPECT_EQ(0u, file->find("0.000000 pid 4242 Sevrinport trace format 2, library 4.0.0.6 "));
    // The two files hold the last calls, in order, each once.
    const std::string both = previous + current;
    int first = 39;
    while (first > 0 && both.find("\"call " + std::to_string(first - 1) + "\"") != std::string::npos) --first;
    EXPECT_LT(first, 39 - 4) << "too few calls kept";
    for (int i = first; i < 40; ++i) EXPECT_EQ(1, CountOf(both, "\"call " + std::to_string(i) + "\"")) << i;
    EXPECT_EQ(std::string::npos, both.find("\"call " + std::to_string(first - 1) + "\""));
}

// A file that cannot be moved (a reader holds it) goes on past the limit,
// its first line written once, and rotates as soon as it can.
TEST_F(TraceOutput, AFileThatCannotMoveGoesOnAndRotatesLater) {
    FakeEnvironmentSet("SEVRINPORT_TRACE_LIMIT", "300");
    StartTrace(tracePath());
    ASSERT_EQ(0, mkdir("trace.txt.old", 0700)); // no file can take its place
    ASSERT_EQ(0, mkdir("trace.txt.old/in-the-way", 0700));
    for (int i = 0; i < 10; ++i) WriteBuff32("held off");
    EXPECT_GT(FileContent(tracePath()).size(), 300u);
    EXPECT_EQ(1, CountOf(FileContent(tracePath()), " Sevrinport trace format 2, "));
    ASSERT_EQ(0, rmdir("trace.txt.old/in-the-way"));
    ASSERT_EQ(0, rmdir("trace.txt.old"));
    WriteBuff32("after");
    EXPECT_EQ(10, CountOf(FileContent("trace.txt.old"), "held off"));
    EXPECT_EQ(1, CountOf(FileContent(tracePath()), "\"after\""));
}

// Another process tracing to the same file may have rotated it first: the
// file is looked at afresh, and not rotated a second time.
TEST_F(TraceOutput, AFileRotatedByAnotherWriterIsNotRotatedAgain) {
    FakeEnvironmentSet("SEVRINPORT_TRACE_LIMIT", "400");
    StartTrace(tracePath());
    while (FileContent(tracePath()).size() < 300) WriteBuff32("filling");
    // The other process: moved the full file away and began a new one.
    ASSERT_EQ(0, rename(tracePath(), "trace.txt.old"));
    FILE *f = fopen(tracePath(), "wb");
    fputs("other\r\n", f);
    fclose(f);
    WriteBuff32("0123456789012345678901234567890123456789012345678901234567890123456789");
    WriteBuff32("after");
    TraceStop();
    EXPECT_EQ(0u, FileContent(tracePath()).find("other\r\n")) << FileContent(tracePath());
    EXPECT_NE(std::string::npos, FileContent(tracePath()).find("\"after\""));
}

} // namespace
