// A path that dies silently: the server neither closes nor resets, its
// packets just stop, as when a device server loses power. Only dead-path.sh
// can take a network away under a connection (a namespace of its own);
// anywhere else this test skips.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/cable_control.h"
#include "support/scratch_directory.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/mapped_library.h"
#include "winsupport/sevrinport_binding.h"

namespace {

const int kDeadPathPort = 4; // a number the test's map takes over
const DWORD kReadTimeoutMs = 200;
// The keep-alive's first probe after a second of silence, then one a
// second; the platform gives up after its probe count (9 on Linux).
const char kKeepAlive[] = "keepalive_ms=1000";
const DWORD kDetectionBoundMs = 1000 + 9 * 1000 + 5000;
const DWORD kSlackMs = 500;
const int32_t kSentinel = 0x5A5A5A5A;

std::string InPorts(const char *name) {
    std::string directory;
    PortsDirectory(&directory);
    return directory + "\\" + name;
}

DWORD Since(DWORD start) { return GetTickCount() - start; }

} // namespace

TEST(DeadPathTest, AReadingApplicationsCallsFailWithinTheKeepAlivesBound) {
    if (!FileExists(InPorts("dead-path.ready"))) GTEST_SKIP() << "run by dead-path.sh, in a network of its own";
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Enter());
    DialogWatcher dialogs;
    ASSERT_TRUE(dialogs.Start());
    SevrinportLibrary library;
    const std::string url = "socket://127.0.0.1:" + PortsFile("hostile-silent.port") +
                            "?read_timeout_ms=" + std::to_string(kReadTimeoutMs) + "&" + kKeepAlive;
    std::string why;
    ASSERT_TRUE(LoadWithSettings(scratch.path(), SevrinportBesideProgram(), "[Ports]\r\n" + MapLine(kDeadPathPort, url),
                                 &library, &why))
        << why;
    const SevrinportCalls &dll = library.calls();

    OpenCommParams open = {kDeadPathPort, kSentinel, kSentinel, kSentinel};
    const int32_t handle = dll.OpenComm32(&open);
    ASSERT_GT(handle, 0);
    // The server's "hello", all of it, so that nothing is left to read.
    CommIoParams io;
    int32_t greeting = 0;
    for (int i = 0; i < 10 && greeting < 5; ++i) {
        io = CommIoParams{handle, kSentinel, 5 - greeting, kSentinel, kSentinel};
        const int32_t n = dll.ReadComm32(&io);
        ASSERT_GE(n, 0) << "error " << io.error;
        greeting += n;
    }
    ASSERT_EQ(5, greeting) << "the server's greeting did not come";

    ASSERT_TRUE(WriteWholeFile(InPorts("dead-path.cut-request"), ""));
    const DWORD cutAsked = GetTickCount();
    while (!FileExists(InPorts("dead-path.cut")) && Since(cutAsked) < 5000) Sleep(20);
    ASSERT_TRUE(FileExists(InPorts("dead-path.cut"))) << "the loopback interface was not taken down";

    // Read as an application waiting for its device does, until a call fails.
    const DWORD start = GetTickCount();
    int32_t n = 0;
    DWORD slowest = 0;
    int reads = 0;
    while (Since(start) < kDetectionBoundMs + 5000) {
        io = CommIoParams{handle, kSentinel, 3, kSentinel, kSentinel};
        const DWORD before = GetTickCount();
        n = dll.ReadComm32(&io);
        slowest = Since(before) > slowest ? Since(before) : slowest;
        ++reads;
        if (n != 0) break;
    }
    const DWORD detected = Since(start);
    printf("dead path: %d reads, the slowest %lu ms; failed after %lu ms with %ld\n", reads, slowest, detected,
           static_cast<long>(io.error));
    fflush(stdout);
    ASSERT_EQ(-1, n) << "no read failed in " << detected << " ms";
    EXPECT_LE(detected, kDetectionBoundMs);
    EXPECT_LE(slowest, kReadTimeoutMs + kSlackMs) << "a read waited past its time-out";
    EXPECT_NE(0, io.error);
    EXPECT_NE(kSentinel, io.error);
    ASSERT_EQ(1u, dialogs.seen().size());
    EXPECT_EQ("Read Error", dialogs.seen()[0].body);

    // The other calls take their failure path too, as after a reset.
    CommErrorParams line = {1, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(0, dll.GetCommError32(&line));
    EXPECT_EQ(io.error, line.errors);

    CloseCommParams close = {handle};
    EXPECT_NE(0, dll.CloseComm32(&close));
    library.Unload();
    dialogs.Stop();
}
