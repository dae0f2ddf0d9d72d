// A handle names one open only, whatever kind of device the library plays:
// long after its port was closed, and after the slot was opened again more
// times than 16 bits can count, a stale handle reaches no later port. Run
// through the eight calls, so the router hands each handle on by its shape.
#include "support/trace_test.h"

#include "loop/loop_device.h"
#include "network/network_connection.h"
#include "network/socket_link_fake.h"
#include "oracles/recording.h"
#include "replay/replay_device.h"
#include "settings/settings_file_fake.h"

#include <string>

namespace {

const int32_t kPort = 7;
const uint32_t kInvalidHandle = 6; // ERROR_INVALID_HANDLE

void CloseEveryLibraryPort() {
    CloseLoopPorts();
    CloseReplayPorts();
    CloseNetworkPorts();
}

// A recording that answers nothing: the port opens and stays quiet.
void SaveQuietRecording() {
    oracle::Recording r;
    r.Open(kPort, 96).Close(96);
    ASSERT_TRUE(r.SaveAs("quiet.txt"));
}
void NothingToPrepare() {}

struct KindCase {
    const char *kind;
    const char *entry;
    void (*prepare)();
};
// Reads end at once, so a stale handle that reached a live port would show
// as a read that succeeds, not as a read that waits.
const KindCase kKinds[] = {
    {"loop", "loop://?read_timeout_ms=0", NothingToPrepare},
    {"replay", "replay://quiet.txt?read_timeout_ms=0", SaveQuietRecording},
    {"network", "socket://127.0.0.1:4001?read_timeout_ms=0", NothingToPrepare},
};

class StaleHandle : public TraceTest {
protected:
    void SetUp() override {
        TraceTest::SetUp();
        FakeLinkReset();
        CloseEveryLibraryPort();
    }
    void TearDown() override {
        CloseEveryLibraryPort();
        FakeLinkReset();
        TraceTest::TearDown();
    }

    static int32_t Open() {
        OpenCommParams p = {kPort, 0, 0, 0};
        return OpenComm32(&p);
    }
    static int32_t Close(int32_t handle) {
        CloseCommParams p = {handle};
        return CloseComm32(&p);
    }
    // ReadComm32 of handle, and the calls that take it as the library's
    // current port: each refused as a handle no port has.
    static void ExpectRefused(int32_t handle) {
        const int32_t current = g_portContext.handle;
        CommIoParams read = {handle, kSentinel, 1, kSentinel, kSentinel};
        EXPECT_EQ(-1, ReadComm32(&read));
        EXPECT_EQ(static_cast<int32_t>(kInvalidHandle), read.error);
        g_portContext.handle = handle;
        WriteBuff32("x");
        CommIoParams write = {handle, kSentinel, 1, kSentinel, kSentinel};
        EXPECT_EQ(-1, WriteComm32(&write));
        EXPECT_EQ(static_cast<int32_t>(kInvalidHandle), write.error);
        // The line settings and the line query go to the same port.
        CommStateParams state = {9600, 'n', 8, 1, kSentinel};
        EXPECT_EQ(0, SetCommState32(&state));
        CommErrorParams line = {1, kSentinel, kSentinel, kSentinel};
        EXPECT_EQ(0, GetCommError32(&line));
        EXPECT_EQ(static_cast<int32_t>(kInvalidHandle), line.errors);
        g_portContext.handle = current;
    }
};

TEST_F(StaleHandle, AClosedPortsHandleReachesNoLaterOpenOfAnyKind) {
    for (const KindCase &k : kKinds) {
        SCOPED_TRACE(k.kind);
        CloseEveryLibraryPort();
        ResetLibraryState();
        k.prepare();
        FakeSettingSet("Ports", "COM7", k.entry);

        const int32_t first = Open();
        ASSERT_GT(first, 0);
        ASSERT_EQ(1, Close(first));
        // Every open lands in the one slot a lone port takes, so only the
        // serial tells them apart.
        for (int i = 0; i < 65536 + 2; ++i) {
            const int32_t later = Open();
            ASSERT_GT(later, 0) << "open " << i;
            ASSERT_NE(first, later) << "open " << i << " was given the handle closed before it";
            if (i == 65535) {
                // The open whose serial a 16-bit count would share with the
                // first: it is open, and the stale handle still reaches nothing.
                ExpectRefused(first);
                EXPECT_EQ(0, Close(first)) << "CloseComm32 of a stale handle fails";
                g_portContext.handle = later;
                DeviceSettings settings;
                EXPECT_EQ(1, DeviceReadSettings(later, &settings)) << "the live port still answers";
            }
            ASSERT_EQ(1, Close(later)) << "open " << i;
        }
        ExpectRefused(first);
    }
}

} // namespace
