// A refused open is told in the log once per process, and again only when
// its reason changes, whatever the kind: an application that retries a
// port which cannot open, 10,000 times, writes one entry and not a
// megabyte of the same line.
#include "support/trace_test.h"

#include "network/network_connection.h"
#include "network/network_device.h"
#include "network/socket_link_fake.h"
#include "oracles/recording.h"
#include "replay/replay_device.h"
#include "settings/settings_file_fake.h"

#include <stdio.h>

#include <string>

namespace {

const int kRetries = 10000;

// The log's entries, one a line.
int Entries() { return CountOf(ReadLogFile(), "\r\n"); }

void NothingToChange() {}
// A recording there at last, but cut short: another reason.
void WriteMalformedRecording() { ASSERT_TRUE(oracle::WriteWholeFile("gone.txt", "not a trace line\r\n")); }
void FillNetworkPorts() {
    for (int i = 0; i < kMaxNetworkPorts; ++i) ASSERT_GT(kNetworkDevice.open("socket://127.0.0.1:4001", "COM3"), 0);
}

struct RefusalCase {
    const char *kind;
    const char *entry;
    const char *told; // what the entry begins with
    void (*before)();
    void (*change)(); // gives the same open another reason to fail
};
const RefusalCase kRefusals[] = {
    {"replay of a missing file", "replay://gone.txt", "  Replay of \"", NothingToChange, WriteMalformedRecording},
    {"network, every port in use", "socket://127.0.0.1:4001", "  OpenComm32 error = 0x4:4, all 4 network ports in use",
     FillNetworkPorts, NULL},
};

class RefusalLog : public TraceTest {
protected:
    void SetUp() override {
        TraceTest::SetUp();
        FakeLinkReset();
        CloseReplayPorts();
        CloseNetworkPorts();
    }
    void TearDown() override {
        CloseReplayPorts();
        CloseNetworkPorts();
        FakeLinkReset();
        TraceTest::TearDown();
    }
    static int32_t Open() {
        OpenCommParams p = {7, 0, 0, 0};
        return OpenComm32(&p);
    }
};

TEST_F(RefusalLog, ARepeatedRefusalIsToldOnceAndAgainWhenItsReasonChanges) {
    for (const RefusalCase &c : kRefusals) {
        SCOPED_TRACE(c.kind);
        ResetLibraryState();
        CloseNetworkPorts();
        remove(oracle::kLogFile);
        FakeSettingSet("Ports", "COM7", c.entry);
        c.before();

        for (int i = 0; i < kRetries; ++i) ASSERT_EQ(-1, Open()) << "open " << i;
        EXPECT_EQ(1, Entries()) << ReadLogFile();
        EXPECT_EQ(0u, ReadLogFile().find(c.told)) << ReadLogFile();
        if (c.change == NULL) continue;

        c.change();
        for (int i = 0; i < kRetries; ++i) ASSERT_EQ(-1, Open()) << "open " << i;
        EXPECT_EQ(2, Entries()) << "the new reason, once: " << ReadLogFile();
    }
}

} // namespace
