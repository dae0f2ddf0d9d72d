// The recording as a device's script: the order its answers come in, the
// chunks they come in, what the port did at the site, and what happens
// when the application leaves the script.
#include "support/replay_test.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

using oracle::Recording;

namespace {

// A scale: asked for its weight, it answers with one line.
Recording Scale() {
    Recording r;
    r.Open(7, 96).Settings().Write("W\r").Read("ST,GS,  12.5 kg\r\n", 64).Write("W\r").Read("ST,GS,  12.7 kg\r\n", 64);
    r.Close(96);
    return r;
}

} // namespace

// However the application chunks its bytes, the answer comes once every
// byte the recorded application had sent before its read is sent, and not
// before.
TEST_F(ReplayTest, AnswersOnceTheRequestIsSentHoweverItIsChunked) {
    Recording r;
    r.Open(7, 96).Write("GET 1\r").Write("GET 2\r").Read("ONE\r\nTWO\r\n", 64).Close(96);
    const std::vector<std::vector<std::string>> chunkings = {
        {"GET 1\r", "GET 2\r"}, {"GET 1\rGET 2\r"}, {"G", "ET 1\rGE", "T 2", "\r"}};
    for (const std::vector<std::string> &chunks : chunkings) {
        SCOPED_TRACE(chunks.size());
        ASSERT_EQ(0u, Open(r, "read_timeout_ms=0"));
        for (size_t i = 0; i < chunks.size(); ++i) {
            EXPECT_EQ(1, Write(chunks[i]).ok);
            // Short of the last byte, nothing is due: the read times out empty.
            if (i + 1 < chunks.size()) {
                EXPECT_EQ("", Read(64).bytes);
            }
        }
        const Moved answer = Read(64);
        EXPECT_EQ(1, answer.ok);
        EXPECT_EQ("ONE\r\nTWO\r\n", answer.bytes);
        EXPECT_EQ(kStaleError, answer.lastError);
    }
    EXPECT_EQ("", ReadLogFile());
}

// A recorded write of no bytes is met by the application's write of none,
// whether more writes follow or it was the last, so that the read after it
// is answered at once rather than waiting for a request that never comes.
TEST_F(ReplayTest, AnEmptyWriteMeetsItsRecordedEmptyWrite) {
    const struct {
        const char *request; // a write after the empty one, or NULL
        const char *answer;
    } cases[] = {{"?", "!"}, {NULL, "!"}, {NULL, ""}};
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.request != NULL ? c.request : "-") + c.answer);
        Recording r;
        r.Open(7, 96).Write("");
        if (c.request != NULL) r.Write(c.request);
        r.Read(c.answer, 16).Close(96);
        ASSERT_EQ(0u, Open(r, "read_timeout_ms=0"));
        EXPECT_EQ(1, Write("").ok);
        if (c.request != NULL) {
            EXPECT_EQ("", Read(16).bytes);
            EXPECT_EQ(1, Write(c.request).ok);
        }
        const Moved answer = Read(16);
        EXPECT_EQ(1, answer.ok);
        EXPECT_EQ(c.answer, answer.bytes);
        // An empty write past the recording's last is no divergence.
        EXPECT_EQ(1, Write("").ok);
        EXPECT_EQ("", ReadLogFile());
    }
}

// A read gives at most what the recorded read at that point gave, and never
// more than asked; a short or empty recorded read comes back short or
// empty at once, without waiting out a time-out.
TEST_F(ReplayTest, HandsOutTheRecordedChunks) {
    Recording r;
    r.Open(7, 96).Write("?").Read("hello").Read(" world").Read("", 16).Read("!", 16).Close(96);
    ASSERT_EQ(0u, Open(r));
    Write("?");
    const struct {
        uint32_t asked;
        const char *given;
    } reads[] = {{100, "hello"}, {3, " wo"}, {100, "rld"}, {16, ""}, {16, "!"}};
    for (const auto &read : reads) {
        SCOPED_TRACE(read.given);
        const Moved m = Read(read.asked);
        EXPECT_EQ(1, m.ok);
        EXPECT_EQ(read.given, m.bytes);
    }
}

// What the port did at the site comes back where it did it.
TEST_F(ReplayTest, GivesBackWhatThePortDid) {
    Recording r;
    r.Open(7, 96).Settings(0, 87).Settings();
    r.Write("ABCDEF", 2).Write("CDEF");         // a write its time-out ended short
    r.Write("XYZ", 1, true, 10054).Write("YZ"); // a write that failed after one byte
    r.Query(0x10, 3).Query(0, 0, true);         // a break and 3 bytes waiting; a failed query
    r.Read("12", 5, 96, true, 1117);            // a read that failed after two bytes
    r.Close(96);
    ASSERT_EQ(0u, Open(r));

    uint32_t error = 0;
    EXPECT_EQ(0, Apply(&error));
    EXPECT_EQ(87u, error);
    EXPECT_EQ(1, Apply(&error));
    EXPECT_EQ(kStaleError, error);
    EXPECT_EQ(1, Apply(&error)) << "beyond the recorded settings, every one is taken";

    const Moved shortWrite = Write("ABCDEF");
    EXPECT_EQ(1, shortWrite.ok);
    EXPECT_EQ("AB", shortWrite.bytes);
    EXPECT_EQ("CDEF", Write("CDEF").bytes);
    const Moved failed = Write("XYZ");
    EXPECT_EQ(0, failed.ok);
    EXPECT_EQ("X", failed.bytes);
    EXPECT_EQ(10054u, failed.lastError);
    EXPECT_EQ(1, Write("YZ").ok);

    LineStatus status = {0, 0};
    EXPECT_EQ(1, Query(&status, &error));
    EXPECT_EQ(0x10u, status.errors);
    EXPECT_EQ(3u, status.inQueue);
    EXPECT_EQ(kStaleError, error);
    EXPECT_EQ(0, Query(&status, &error));
    EXPECT_EQ(0u, error) << "a failed query with no code fails with none";

    const Moved read = Read(5);
    EXPECT_EQ(0, read.ok);
    EXPECT_EQ("12", read.bytes);
    EXPECT_EQ(1117u, read.lastError);
    EXPECT_EQ("", ReadLogFile());
}

// A query the recording does not hold reports what a read would be given now.
TEST_F(ReplayTest, AQueryBeyondTheRecordedOnesReportsWhatIsReadable) {
    ASSERT_EQ(0u, Open(Scale()));
    LineStatus status = {9, 9};
    EXPECT_EQ(1, Query(&status));
    EXPECT_EQ(0u, status.inQueue) << "nothing is due before the request";
    Write("W\r");
    EXPECT_EQ(1, Query(&status));
    EXPECT_EQ(0u, status.errors);
    EXPECT_EQ(17u, status.inQueue);
    Read(5);
    EXPECT_EQ(1, Query(&status));
    EXPECT_EQ(12u, status.inQueue);
}

struct Divergence {
    const char *name;
    const char *options;
    std::string sent;
    int32_t ok;
    std::string taken;
    uint32_t error;
    const char *entry;
};

// One byte that differs, or one byte more than recorded: the device goes
// silent (or, asked to, every call fails), with one entry saying where.
TEST_F(ReplayTest, ADivergenceSilencesTheDeviceWithOneEntry) {
    const Divergence cases[] = {
        {"a byte differs", "read_timeout_ms=0", "W\rW!", 1, "W\rW!", 0,
         "  Replay of \"line3.txt\" diverged at byte 3 of the session: recorded 0x0d \"\\r\", sent 0x21 \"!\", in "
         "write 2 of the replay (2 bytes), recorded at line 10; the device is silent from here\r\n"},
        {"a byte more", "read_timeout_ms=0", "W\rW\rX", 1, "W\rW\rX", 0,
         "  Replay of \"line3.txt\" diverged at byte 4 of the session: the recording sent no more, sent 0x58 \"X\", in "
         "write 3 of the replay (1 byte); the device is silent from here\r\n"},
        {"a byte differs, calls fail", "on_divergence=fail", "W\rW!", 0, "W\rW", kErrorReplayDiverged,
         "  Replay of \"line3.txt\" diverged at byte 3 of the session: recorded 0x0d \"\\r\", sent 0x21 \"!\", in "
         "write 2 of the replay (2 bytes), recorded at line 10; its calls fail from here with 0xd:13\r\n"},
    };
    for (const Divergence &c : cases) {
        SCOPED_TRACE(c.name);
        remove(oracle::kLogFile);
        ASSERT_EQ(0u, Open(Scale(), c.options));
        Apply();
        EXPECT_EQ("W\r", Write("W\r").bytes);
        EXPECT_EQ("ST,GS,  12.5 kg\r\n", Read(64).bytes);
        Moved last = {1, "", 0};
        std::string taken;
        for (size_t at = 2; at < c.sent.size(); at += 2) {
            last = Write(c.sent.substr(at, 2));
            taken += last.bytes;
        }
        EXPECT_EQ(c.ok, last.ok);
        EXPECT_EQ(c.taken.substr(2), taken);
        if (c.ok == 0) {
            EXPECT_EQ(c.error, last.lastError);
        }
        EXPECT_EQ(c.entry, ReadLogFile());

        // From there on: nothing more from the device, or failures; no more entries.
        const Moved read = Read(64);
        EXPECT_EQ("", read.bytes);
        EXPECT_EQ(c.ok, read.ok);
        const Moved write = Write("W\r");
        EXPECT_EQ(c.ok, write.ok);
        EXPECT_EQ(c.ok == 1 ? "W\r" : "", write.bytes);
        LineStatus status = {9, 9};
        EXPECT_EQ(c.ok, Query(&status));
        EXPECT_EQ(c.entry, ReadLogFile());
    }
}

TEST_F(ReplayTest, TheEndOfTheRecordingSilencesTheDeviceWithOneEntry) {
    const struct {
        const char *options;
        int32_t ok;
        uint32_t error;
        const char *entry;
    } cases[] = {
        {"read_timeout_ms=0", 1, kStaleError,
         "  Replay of \"line3.txt\" ended: the application reads on after the recording's last read (line 12); the "
         "device is silent from here\r\n"},
        {"on_divergence=fail", 0, kErrorReplayEnded,
         "  Replay of \"line3.txt\" ended: the application reads on after the recording's last read (line 12); its "
         "calls fail from here with 0x26:38\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options);
        remove(oracle::kLogFile);
        ASSERT_EQ(0u, Open(Scale(), c.options));
        for (int i = 0; i < 2; ++i) {
            Write("W\r");
            EXPECT_EQ(17u, Read(64).bytes.size());
        }
        for (int i = 0; i < 2; ++i) {
            const Moved past = Read(64);
            EXPECT_EQ(c.ok, past.ok);
            EXPECT_EQ("", past.bytes);
            EXPECT_EQ(c.error, past.lastError);
        }
        EXPECT_EQ(c.entry, ReadLogFile());
    }
}

// Two threads: an answer waits for every write that had begun when its
// recorded read returned, whichever thread sent it, so that a reader thread
// never gets the answer before the writer thread has sent its request; a
// device that speaks first still answers a read made before any write.
TEST_F(ReplayTest, AnAnswerWaitsForTheWritesBegunBeforeItsReadReturned) {
    // Thread 40 was in a read from 2.000 s to 2.500 s; thread 41 wrote its
    // request within it, the write returning before the read, or after it
    // (a slow write, whose begun line is above the read's line).
    Recording before;
    before.Open(7, 96).Thread(41).At(2100000, 10000).Write("STOP\r");
    before.Thread(40).At(2000000, 500000).Read("OK\r\n", 64).Close(96);
    Recording after;
    after.Open(7, 96);
    after.Line("2.000000 pid 4100 tid 40 ReadComm32 begun {handle=96 count=64 transferred=0 error=0}");
    after.Line("2.100000 pid 4100 tid 41 WriteComm32 begun {count=5 transferred=0 error=0}");
    after.Thread(40).At(2000000, 500000).Read("OK\r\n", 64);
    after.Thread(41).At(2100000, 500000).Write("STOP\r").Close(96);
    for (const Recording *r : {&before, &after}) {
        SCOPED_TRACE(r == &before ? "the write returned first" : "the read returned first");
        ASSERT_EQ(0u, Open(*r, "read_timeout_ms=2000"));
        std::atomic<bool> written(false);
        std::string answer;
        std::thread reader([&] {
            answer = Read(64).bytes;
            EXPECT_TRUE(written.load()) << "the answer came before its request";
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        written = true;
        EXPECT_EQ(1, Write("STOP\r").ok);
        reader.join();
        EXPECT_EQ("OK\r\n", answer);
    }

    // A prompt, read before anything is written; the application's answer,
    // from its writer thread; the device's reply, read by a read that began
    // before that write.
    Recording prompt;
    prompt.Open(7, 96).Thread(40).At(1000000, 100000).Read("login: ", 64);
    prompt.Thread(41).At(1200000).Write("user\r");
    prompt.Thread(40).At(1110000, 190000).Read("welcome\r\n", 64).Close(96);
    ASSERT_EQ(0u, Open(prompt, "read_timeout_ms=2000"));
    std::atomic<bool> prompted(false);
    std::string reply;
    std::thread reader([&] {
        EXPECT_EQ("login: ", Read(64).bytes) << "the device speaks first";
        prompted = true;
        reply = Read(64).bytes;
    });
    for (int ms = 0; ms < 2000 && !prompted; ms += 5) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(1, Write("user\r").ok);
    reader.join();
    EXPECT_EQ("welcome\r\n", reply);
}

// A close ends a read that waits on a silent device.
TEST_F(ReplayTest, ACloseEndsAWaitingRead) {
    ASSERT_EQ(0u, Open(Scale()));
    Moved waited = {1, "x", 0};
    std::thread reader([&] { waited = Read(64); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    Close();
    reader.join();
    EXPECT_EQ(0, waited.ok);
    EXPECT_EQ("", waited.bytes);
    // Its code (6) is not checked here: the test double keeps one last error
    // for the whole process, which the closing thread's call puts back.
}

// With timing=recorded, each answer keeps its recorded gap after the one
// before it (within the scheduler's tolerance); by default none waits.
TEST_F(ReplayTest, KeepsTheRecordedGapsWhenAsked) {
    Recording r;
    // The second read waited 40 ms at the site before its byte came: its gap
    // runs to its end, and measured to its start it would come 40 ms early.
    r.Open(7, 96).Write("S\r").At(10000).Read("1", 1).At(50000, 40000).Read("2", 1).At(130000).Read("3", 1);
    r.Close(96);
    const uint64_t gapsMs[] = {80, 40};
    for (const char *options : {"timing=recorded", ""}) {
        SCOPED_TRACE(options);
        ASSERT_EQ(0u, Open(r, options));
        Write("S\r");
        Read(1);
        for (uint64_t gap : gapsMs) {
            const auto before = std::chrono::steady_clock::now();
            Read(1);
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - before)
                    .count();
            if (*options != '\0') {
                EXPECT_GE(ms, static_cast<long>(gap) - 2);
                EXPECT_LE(ms, static_cast<long>(gap) + 40);
            } else {
                EXPECT_LT(ms, 20);
            }
        }
    }
}
