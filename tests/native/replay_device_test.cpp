// A device nobody recorded, written by hand in the same format; and a
// recording of the trace's full size, replayed in the same memory as a
// small one.
#include "support/replay_test.h"

#include "replay/replay_file_fake.h"

#include <stdio.h>
#include <string.h>

#include <chrono>
#include <string>

using oracle::Recording;

namespace {

// The page's own example, as a developer would write it.
const char kScale[] = "Sevrinport trace format 2, hand-written: a scale on COM7\r\n"
                      "    note       asked for its weight (W, carriage return), it answers with one line\r\n"
                      "    sent       \"W\\r\"\r\n"
                      "    received   \"ST,GS,  12.5 kg\\r\\n\"\r\n"
                      "    sent       57 0d\r\n"
                      "    received   \"ST,GS,\"\r\n"
                      "    received   20 20 31 32 2e 37 20 6b 67 0d 0a\r\n";

// Resident memory of the test process, from the kernel's own count.
long ResidentKb() {
    FILE *f = fopen("/proc/self/status", "r");
    if (f == NULL) return -1;
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f) != NULL)
        if (strncmp(line, "VmRSS:", 6) == 0) kb = strtol(line + 6, NULL, 10);
    fclose(f);
    return kb;
}

} // namespace

TEST_F(ReplayTest, PlaysAHandWrittenDevice) {
    ASSERT_TRUE(oracle::WriteWholeFile("scale.txt", kScale));
    // Any port, any session: the file is one device.
    ASSERT_EQ(0u, OpenFile("scale.txt", "read_timeout_ms=0", 12));
    EXPECT_EQ("", Read(64).bytes) << "no weight before it is asked for";
    EXPECT_EQ("W\r", Write("W\r").bytes);
    EXPECT_EQ("ST,GS,  12.5 kg\r\n", Read(64).bytes);
    EXPECT_EQ("W", Write("W").bytes);
    EXPECT_EQ("", Read(64).bytes);
    Write("\r");
    EXPECT_EQ("ST,GS,", Read(64).bytes) << "each received line is one read's chunk";
    EXPECT_EQ("  12.7 kg\r\n", Read(64).bytes);
    EXPECT_EQ("", ReadLogFile());

    ASSERT_EQ(0u, OpenFile("scale.txt", "on_divergence=fail"));
    const Moved wrong = Write("P\r");
    EXPECT_EQ(0, wrong.ok);
    EXPECT_EQ(kErrorReplayDiverged, wrong.lastError);
    EXPECT_EQ("  Replay of \"scale.txt\" diverged at byte 0 of the session: recorded 0x57 \"W\", sent 0x50 \"P\", in "
              "write 1 of the replay (2 bytes), recorded at line 3; its calls fail from here with 0xd:13\r\n",
              ReadLogFile());
}

// A trace at the rotation limit, generated here: its exchanges are played
// to the end through the one fixed buffer per walk, and the process grows
// by no more than noise.
// A tab, written as the trace and a hand-written device write it ("\t"):
// in a hand-written device's bytes both ways, and in a traced WriteBuff32
// string, which the replay checks and passes over.
TEST_F(ReplayTest, ARecordingHoldingATabReplays) {
    ASSERT_TRUE(oracle::WriteWholeFile("tabs.txt", "Sevrinport trace format 2, hand-written\r\n"
                                                   "    sent       \"\\tW\\r\"\r\n"
                                                   "    received   \"12\\t5\\r\\n\"\r\n"));
    ASSERT_EQ(0u, OpenFile("tabs.txt", "read_timeout_ms=0"));
    EXPECT_EQ("\tW\r", Write("\tW\r").bytes);
    EXPECT_EQ("12\t5\r\n", Read(64).bytes);

    oracle::Recording traced;
    traced.Open(7, 96).Line("0.001015 pid 4100 tid 36 WriteBuff32 \"\\tW\\r\" = 0 (1 us)").Write("\tW\r");
    traced.Read("12\t5\r\n").Close(96);
    ASSERT_EQ(0u, Open(traced, "read_timeout_ms=0"));
    EXPECT_EQ("\tW\r", Write("\tW\r").bytes);
    EXPECT_EQ("12\t5\r\n", Read(64).bytes);
    EXPECT_EQ("", ReadLogFile());
}

TEST_F(ReplayTest, ReplaysARecordingOfTheTracesFullSizeInFlatMemory) {
    const uint64_t kLimit = 64ull << 20;
    const std::string request = "READ CHANNEL 3\r\n";
    const std::string answer = "CH3 +0001234.5678 mV OK\r\n";
    FILE *f = fopen("big.txt", "wb");
    ASSERT_NE(nullptr, f);
    Recording head;
    head.Open(7, 96);
    uint64_t size = head.Text().size();
    fwrite(head.Text().data(), 1, head.Text().size(), f);
    uint64_t exchanges = 0;
    uint64_t next = head.NextStart();
    while (size < kLimit - 64 * 1024) {
        Recording chunk = Recording::Continued(4100, next);
        for (int i = 0; i < 100; ++i) chunk.Write(request).Read(answer, 64);
        exchanges += 100;
        next = chunk.NextStart();
        size += chunk.Text().size();
        fwrite(chunk.Text().data(), 1, chunk.Text().size(), f);
    }
    ASSERT_EQ(0, fclose(f));
    ::testing::Test::RecordProperty("calls", static_cast<int>(exchanges * 2 + 1));
    printf("[ replay   ] %llu bytes, %llu calls (%llu writes of %zu bytes and as many reads of %zu)\n",
           static_cast<unsigned long long>(size), static_cast<unsigned long long>(exchanges * 2 + 1),
           static_cast<unsigned long long>(exchanges), request.size(), answer.size());

    const long before = ResidentKb();
    const auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(0u, OpenFile("big.txt"));
    // Fixed buffers: the loop itself allocates nothing, so that what grows is the replay's.
    uint8_t got[64];
    for (uint64_t i = 0; i < exchanges; ++i) {
        uint32_t written = 0;
        uint32_t received = 0;
        ReplayPortWrite(&Port(), request.data(), static_cast<uint32_t>(request.size()), &written);
        ReplayPortRead(&Port(), got, sizeof got, &received);
        if (written != request.size() || received != answer.size() || memcmp(got, answer.data(), received) != 0) {
            ADD_FAILURE() << "exchange " << i;
            break;
        }
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const long after = ResidentKb();
    printf("[ replay   ] replayed in %.2f s (%.0f exchanges a second), resident %ld kB before, %ld kB after\n", seconds,
           static_cast<double>(exchanges) / seconds, before, after);
    EXPECT_LT(after - before, 1024) << "the replay grew with the recording";
    EXPECT_EQ("", ReadLogFile());
}
