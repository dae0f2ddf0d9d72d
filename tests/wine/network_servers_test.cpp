// Device servers nobody here wrote: Debian's ser2net, its RFC 2217 and its
// raw accepter, each serving a pseudo-terminal whose far end echoes (see
// network-env.sh). What each server does differently is written down in
// docs/network-ports.md; this shows that each still opens, takes the line
// settings and moves every byte value both ways.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/byte_patterns.h"
#include "support/cable_control.h"
#include "support/scratch_directory.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/mapped_library.h"
#include "winsupport/sevrinport_binding.h"

namespace {

struct ServerCase {
    const char *what;
    int port; // a number the test's map takes over
    const char *scheme;
    const char *portFile;
};

const ServerCase kServers[] = {
    {"ser2net, telnet(rfc2217)", 6, "rfc2217", "ser2net-rfc2217.port"},
    {"ser2net, raw tcp", 7, "socket", "ser2net-raw.port"},
};

const int32_t kSentinel = 0x5A5A5A5A;

} // namespace

TEST(DeviceServersTest, EachOpensTakesTheLineAndEchoesEveryByteValue) {
    ScratchDirectory scratch;
    ASSERT_TRUE(scratch.Enter());
    std::string settings = "[Ports]\r\n";
    for (const auto &server : kServers) {
        const std::string port = PortsFile(server.portFile);
        ASSERT_FALSE(port.empty()) << "no " << server.portFile << ": is ser2net installed (./dev deps)?";
        settings += MapLine(server.port, std::string(server.scheme) + "://127.0.0.1:" + port + "?read_timeout_ms=1000");
    }
    DialogWatcher dialogs;
    ASSERT_TRUE(dialogs.Start());
    SevrinportLibrary library;
    std::string why;
    ASSERT_TRUE(LoadWithSettings(scratch.path(), SevrinportBesideProgram(), settings, &library, &why)) << why;
    const SevrinportCalls &dll = library.calls();

    for (const auto &server : kServers) {
        SCOPED_TRACE(server.what);
        OpenCommParams open = {server.port, kSentinel, kSentinel, kSentinel};
        const int32_t handle = dll.OpenComm32(&open);
        ASSERT_GT(handle, 0);
        CommStateParams state = {19200, 'n', 8, 1, kSentinel};
        EXPECT_NE(0, dll.SetCommState32(&state));

        const std::string bytes = NonzeroPattern(SEVRINPORT_BUFFER_SIZE);
        dll.WriteBuff32(bytes.c_str());
        CommIoParams io = {kSentinel, kSentinel, SEVRINPORT_BUFFER_SIZE, kSentinel, kSentinel};
        ASSERT_EQ(SEVRINPORT_BUFFER_SIZE, dll.WriteComm32(&io));
        // Three bytes a read, so that ReadBuff32 shows every one of them.
        std::string back;
        int idle = 0; // reads that waited out their time-out: a few mean nothing more comes
        for (int reads = 0; back.size() < bytes.size() && reads < 2000 && idle < 3; ++reads) {
            io = CommIoParams{handle, kSentinel, 3, kSentinel, kSentinel};
            const int32_t n = dll.ReadComm32(&io);
            ASSERT_GE(n, 0) << "error " << io.error << " after " << back.size() << " bytes";
            char three[3];
            dll.ReadBuff32(three);
            back.append(three, static_cast<size_t>(n));
            if (n == 0) ++idle;
        }
        EXPECT_EQ(bytes, back);

        CloseCommParams close = {handle};
        EXPECT_NE(0, dll.CloseComm32(&close));
    }
    EXPECT_TRUE(dialogs.seen().empty());
    library.Unload();
    dialogs.Stop();
}
