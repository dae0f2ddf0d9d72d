// A recording that changes on disk while its replay is open: the file is
// shared with writers (a trace may still be growing), so the replay cannot
// count on it staying as the open checked it. Whatever the file holds by
// the time a call is played, no call hands out more than its record moved,
// nor more than a call can move; where the file no longer holds what the
// open checked, the session ends with one entry that says so.
#include "support/replay_test.h"

#include <stdio.h>
#include <string.h>

#include <string>

using oracle::Recording;

namespace {

const std::string kAnswer = "0123456789abcdef"; // a 16-byte recorded read

// One request, a 16-byte answer, then a full buffer each way: lines enough
// after the answer for its dump to grow into.
Recording Session() {
    Recording r;
    r.Open(7, 96).Write("?").Read(kAnswer, 1024).Write(std::string(1024, 'w')).Read(std::string(1024, 'r'));
    r.Close(96);
    return r;
}

// Dump rows from `from` on, as if the call had moved all of `bytes`.
std::string RowsFrom(const char *label, const std::string &bytes, size_t from) {
    const std::string rows = Recording::DumpRows(label, bytes);
    size_t at = 0;
    for (size_t row = 0; row < from; row += 16) at = rows.find("\r\n", at) + 2;
    return rows.substr(at);
}

struct Change {
    const char *name;
    std::string text; // the whole file after the change
    const char *options;
    uint32_t error; // of the calls once the session has ended
    const char *entry;
};

} // namespace

TEST_F(ReplayTest, AFileChangedUnderAnOpenReplayEndsTheSessionAndHandsOutNoMore) {
    const std::string text = Session().Text();
    const size_t readLine = text.find(" ReadComm32 ");
    const size_t readStart = text.rfind("\r\n", readLine) + 2;
    const size_t readRows = text.find("\r\n", readLine) + 2;
    const size_t answerRow = text.find("    received   0000");
    const size_t afterRows = text.find("\r\n", answerRow) + 2;
    const std::string longer(kAnswer + std::string(1100, 'x'));
    // The record's counts grown with the dump: past what any call moves.
    std::string grownRecord = text.substr(0, readRows);
    for (const char *from : {"count=1024 transferred=16", "= 16 "}) {
        const size_t at = grownRecord.rfind(from);
        grownRecord.replace(at, strlen(from), from[0] == 'c' ? "count=1124 transferred=1116" : "= 1116 ");
    }
    const Change changes[] = {
        {"the read's dump grows under its record",
         text.substr(0, afterRows) + RowsFrom("received", longer, 16) + text.substr(afterRows), "read_timeout_ms=0",
         kStaleError,
         "  Replay of \"line3.txt\" ended: the recording changed since the open, at line 8, within the session; the "
         "device is silent from here\r\n"},
        {"the read's record and dump grow past a call's bytes",
         grownRecord + Recording::DumpRows("received", longer) + text.substr(afterRows), "on_divergence=fail",
         kErrorReplayEnded,
         "  Replay of \"line3.txt\" ended: the recording changed since the open, at line 71, within the session; its "
         "calls fail from here with 0x26:38\r\n"},
        {"the read's dump shrinks",
         text.substr(0, answerRow) + RowsFrom("received", "0123", 0) + text.substr(afterRows), "read_timeout_ms=0",
         kStaleError,
         "  Replay of \"line3.txt\" ended: the recording changed since the open, at line 6, within the session; the "
         "device is silent from here\r\n"},
        {"the file cut after the write", text.substr(0, readStart), "read_timeout_ms=0", kStaleError,
         "  Replay of \"line3.txt\" ended: the recording was cut since the open, and now ends before line 6, within "
         "the session; the device is silent from here\r\n"},
        {"the file cut within a line", text.substr(0, readStart + 30), "read_timeout_ms=0", kStaleError,
         "  Replay of \"line3.txt\" ended: the recording was cut since the open, and now ends before line 6, within "
         "the session; the device is silent from here\r\n"},
        {"a line of the session no longer reads",
         text.substr(0, readLine) + " ReadComm32 {garbage}\r\n" + text.substr(readRows), "read_timeout_ms=0",
         kStaleError,
         "  Replay of \"line3.txt\" ended: the recording changed since the open, at line 6, within the session; the "
         "device is silent from here\r\n"},
        {"a line added before the session", "    note       moved on\r\n" + text, "read_timeout_ms=0", kStaleError,
         "  Replay of \"line3.txt\" ended: the recording changed since the open, at line 3, within the session; the "
         "device is silent from here\r\n"},
    };
    for (const Change &c : changes) {
        SCOPED_TRACE(c.name);
        remove(oracle::kLogFile);
        ASSERT_EQ(0u, Open(Session(), c.options));
        // Rewritten in place, as an editor or a second trace would: the
        // replay's handle reads the new bytes.
        ASSERT_TRUE(oracle::WriteWholeFile("line3.txt", c.text));

        Write("?");
        for (int i = 0; i < 3; ++i) {
            const Moved m = Read(1024);
            EXPECT_EQ("", m.bytes) << "read " << i;
            EXPECT_EQ(c.error, m.lastError);
        }
        LineStatus status = {9, 9};
        Query(&status);
        EXPECT_EQ(0u, status.inQueue);
        EXPECT_EQ(c.entry, ReadLogFile());
    }
}

// The same file, grown by a writer past the session's end, still plays:
// a trace that is being written is the case the sharing is for.
TEST_F(ReplayTest, ARecordingGrownPastItsSessionStillPlays) {
    ASSERT_EQ(0u, Open(Session(), "read_timeout_ms=0"));
    Recording grown = Session();
    grown.Open(7, 96).Write("more").Read("lines");
    ASSERT_TRUE(grown.SaveAs("line3.txt"));
    EXPECT_EQ(1, Write("?").ok);
    EXPECT_EQ(kAnswer, Read(1024).bytes);
    EXPECT_EQ(1, Write(std::string(1024, 'w')).ok);
    EXPECT_EQ(std::string(1024, 'r'), Read(1024).bytes);
    EXPECT_EQ("", Read(1024).bytes);
    EXPECT_NE(std::string::npos,
              ReadLogFile().find(" ended: the application reads on after the recording's last read"));
}
