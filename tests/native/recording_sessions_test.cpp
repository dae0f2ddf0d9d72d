// The checker's one pass over a recording finds, for every process and
// port, the very sessions a replay's open would find one at a time, and
// reads the file a fixed number of times however many sessions it holds.
#include "oracles/log_file.h"
#include "oracles/recording.h"
#include "recording_sessions.h"
#include "replay/replay_file_fake.h"

#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>

using oracle::Recording;

namespace {

const char kFile[] = "recording_sessions_test.txt";

struct Shape {
    const char *name;
    std::string text;
};

// Every way a session ends, and the ways a process is picked.
std::vector<Shape> Shapes() {
    std::vector<Shape> shapes;
    Recording r;
    r.Open(3, -1).Open(3, 96).Write("W\r").Read("1").Open(5, 100).Read("2", 4, 100).Close(100);
    r.Open(3, 104).Query(0, 0).Unloaded();
    shapes.push_back({"close, another port's open, the unload", r.Text()});

    Recording two(4100);
    two.Open(7, 96).Write("a");
    Recording other = Recording::Continued(5200, 5000);
    other.Open(7, 120).Read("b", 4, 120);
    Recording back = Recording::Continued(4100, 9000);
    back.Read("c", 1).Process(4100).Open(7, 96).Read("d", 1);
    shapes.push_back({"two processes at once, an id used again", two.Text() + other.Text() + back.Text()});

    // A file begins with a first line: another process's.
    Recording nameless = Recording::Continued(6000, 100);
    nameless.Open(4, -1, 5).Open(4, -1, 2).Open(8, 40).Write("x").Close(40).Open(8, 44);
    shapes.push_back({"a process without a first line, the file ends a session", Recording().Text() + nameless.Text()});

    Recording failedClose;
    failedClose.Open(7, 96).Write("q").Line("0.010000 pid 4100 tid 36 CloseComm32 {handle=96} -> {handle=96} = 0 "
                                            "failed: 0x6:6 The handle is invalid. (10 us)");
    failedClose.Read("late", 4).Close(96).Open(7, 96).Read("again", 5);
    shapes.push_back({"a close that failed", failedClose.Text()});

    Recording begun;
    begun.Open(2, 60)
        .Line("0.000500 pid 7000 tid 1 OpenComm32 begun {portNumber=2 handle=0}")
        .Process(7000)
        .Open(2, 50);
    shapes.push_back({"a process's begun line before its first line", begun.Text()});
    return shapes;
}

struct Opened {
    std::unique_ptr<RecordingReader> reader{new RecordingReader()};
    RecordingContents contents;
    bool Read(const std::string &text) {
        if (!oracle::WriteWholeFile(kFile, text) || ReplayFileOpen(kFile, &reader->file) != 0) return false;
        bool handWritten = false;
        uint32_t lines = 0;
        ReplayRefusal refusal;
        return CheckRecording(reader->file, &reader->space, &handWritten, &lines, &refusal) &&
               ReadRecordingContents(reader.get(), handWritten, lines, &contents, &refusal);
    }
    ~Opened() {
        if (reader->file != NULL) ReplayFileClose(reader->file);
        remove(kFile);
    }
};

TEST(RecordingSessions, EverySessionIsTheOneTheReplaysSearchFinds) {
    for (const Shape &shape : Shapes()) {
        SCOPED_TRACE(shape.name);
        Opened opened;
        ASSERT_TRUE(opened.Read(shape.text));
        size_t checked = 0;
        for (const RecordingProcess &process : opened.contents.processes) {
            if (process.reused) continue;
            for (const RecordingPort &port : process.ports) {
                // One past the last: the search must find no more.
                for (uint32_t n = 1; n <= port.sessions.size() + 1; ++n) {
                    SCOPED_TRACE("process " + std::to_string(process.pid) + " COM" + std::to_string(port.port) +
                                 " session " + std::to_string(n));
                    RecordedSession wanted;
                    ReplayRefusal why;
                    const SessionChoice choice = {process.pid, n, port.port};
                    const bool found =
                        FindRecordedSession(opened.reader->file, choice, &opened.reader->space, &wanted, &why);
                    ASSERT_EQ(found, n <= port.sessions.size()) << why.why;
                    if (!found) {
                        if (n == 1) {
                            EXPECT_STREQ(why.why, port.none.why);
                            EXPECT_EQ(why.line, port.none.line);
                        }
                        continue;
                    }
                    const RecordedSession &got = port.sessions[n - 1];
                    EXPECT_EQ(wanted.pid, got.pid);
                    EXPECT_EQ(wanted.handle, got.handle);
                    EXPECT_EQ(wanted.number, got.number);
                    EXPECT_EQ(wanted.startLine, got.startLine);
                    EXPECT_EQ(wanted.startOffset, got.startOffset);
                    EXPECT_EQ(wanted.endLine, got.endLine);
                    EXPECT_EQ(wanted.endOffset, got.endOffset);
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 0u);
    }
}

TEST(RecordingSessions, ReadsTheFileTwiceHoweverManySessionsItHolds) {
    Recording r;
    for (int i = 0; i < 2000; ++i) r.Open(7, 96).Write("READ\r\n").Read("12.5\r\n").Close(96);
    Opened opened;
    FakeReplayFileReset();
    ASSERT_TRUE(opened.Read(r.Text()));
    ASSERT_EQ(1u, opened.contents.processes.size());
    ASSERT_EQ(1u, opened.contents.processes[0].ports.size());
    EXPECT_EQ(2000u, opened.contents.processes[0].ports[0].sessions.size());
    // The check and the one pass; a buffer's worth more at most where a
    // read straddles the end.
    EXPECT_LE(FakeReplayFileBytesRead(), 2 * r.Text().size() + 4 * kTraceMaxLine);
}

} // namespace
