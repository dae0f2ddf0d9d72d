// A reader, a writer and a line query on one network port at once, on real
// threads over the fake link in real time: no call waits behind another's
// wait, and every byte comes back once and in order.
#include "support/network_port_test.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

const int kChunks = 200;
const int kChunkBytes = 97;
const int kReadTimeoutMs = 300;
// Far below the read time-out: a call that waited behind a read would take it.
const long kShortMs = 100;

std::string Chunk(int n) {
    std::string bytes(kChunkBytes, '\0');
    for (int i = 0; i < kChunkBytes; ++i) bytes[i] = static_cast<char>('a' + (n * kChunkBytes + i) % 26);
    return bytes;
}

long Since(std::chrono::steady_clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
}

// The peer of a socket:// port that sends back what it is sent.
void Echo(const uint8_t *bytes, uint32_t count) { FakeLinkPeerSends(bytes, count); }

class NetworkThreads : public NetworkPort {};

TEST_F(NetworkThreads, AReaderAWriterAndALineQueryNeverWaitForEachOther) {
    Map("socket://127.0.0.1:4001?read_timeout_ms=300&write_timeout_ms=1000");
    const int32_t handle = OpenMapped();
    ASSERT_GT(handle, 0);
    g_fakeLink.peer = Echo;
    g_fakeLink.realTime = true;
    FakeClockRun();

    std::atomic<bool> writing{true};
    std::atomic<long> slowestWrite{0}, slowestQuery{0};
    std::atomic<int> failures{0};
    std::string got;

    std::thread reader([&] {
        const size_t total = static_cast<size_t>(kChunks) * kChunkBytes;
        int quiet = 0;
        while (got.size() < total && quiet < 5) {
            CommIoParams io = {handle, 0, 1000, 0, 0};
            const int32_t n = ReadComm32(&io);
            if (n < 0) ++failures;
            if (n <= 0 && !writing) ++quiet;
            // The read buffer is this thread's alone.
            if (n > 0) got.append(reinterpret_cast<char *>(g_portContext.readBuffer), static_cast<size_t>(n));
        }
    });
    std::thread query([&] {
        while (writing) {
            const auto start = std::chrono::steady_clock::now();
            CommErrorParams p = {1, 0, 0, 0};
            if (GetCommError32(&p) == 0) ++failures;
            const long took = Since(start);
            if (took > slowestQuery) slowestQuery = took;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int n = 0; n < kChunks; ++n) {
        const std::string bytes = Chunk(n);
        const auto start = std::chrono::steady_clock::now();
        CommIoParams io = {0, 0, 0, 0, 0};
        if (Write(bytes, &io) != kChunkBytes) ++failures;
        const long took = Since(start);
        if (took > slowestWrite) slowestWrite = took;
        if (took >= kShortMs) break; // the fault is shown; the rest would take as long
        // Now and then a pause long enough for the reader to sit in a wait.
        if (n % 50 == 49) std::this_thread::sleep_for(std::chrono::milliseconds(kReadTimeoutMs / 2));
    }
    writing = false;
    query.join();
    reader.join();
    g_fakeLink.realTime = false;
    FakeClockStand();

    EXPECT_EQ(0, failures.load());
    EXPECT_LT(slowestWrite.load(), kShortMs) << "a write waited behind a read";
    EXPECT_LT(slowestQuery.load(), kShortMs) << "a line query waited behind a read";
    std::string sent;
    for (int n = 0; n < kChunks; ++n) sent += Chunk(n);
    EXPECT_EQ(sent.size(), got.size());
    EXPECT_TRUE(sent == got) << "bytes lost, doubled or out of order";
    EXPECT_EQ(0, g_dialogRecorder.count);
}

} // namespace
