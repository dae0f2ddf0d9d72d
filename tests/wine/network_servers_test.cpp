// Device servers nobody here wrote: Debian's ser2net, its RFC 2217 and its
// raw accepter, each serving a pseudo-terminal whose far end echoes (see
// network-env.sh). What each server does differently is written down in
// docs/network-ports.md; this shows that each still opens, takes the line
// settings and moves every byte value both ways, and that its death is
// found by the next write.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "oracles/log_entries.h"
#include "oracles/log_file.h"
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
const int32_t kGracefulClose = 1226; // ERROR_GRACEFUL_DISCONNECT
const char kNetworkControl[] = "network-control";

} // namespace

class DeviceServersTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch_.Enter());
        std::string settings = "[Ports]\r\n";
        for (const auto &server : kServers) {
            const std::string port = PortsFile(server.portFile);
            ASSERT_FALSE(port.empty()) << "no " << server.portFile << ": is ser2net installed (./dev deps)?";
            settings +=
                MapLine(server.port, std::string(server.scheme) + "://127.0.0.1:" + port + "?read_timeout_ms=1000");
        }
        ASSERT_TRUE(dialogs_.Start());
        std::string why;
        ASSERT_TRUE(LoadWithSettings(scratch_.path(), SevrinportBesideProgram(), settings, &library_, &why)) << why;
    }

    void TearDown() override {
        library_.Unload();
        dialogs_.Stop();
        scratch_.Leave();
        // The next test finds ser2net up, whatever this one did to it.
        EXPECT_TRUE(ControlRequest(kNetworkControl, "start-ser2net"));
    }

    const SevrinportCalls &dll() const { return library_.calls(); }

    int32_t Write(const std::string &bytes, CommIoParams *io) {
        dll().WriteBuff32(bytes.c_str());
        *io = CommIoParams{kSentinel, kSentinel, static_cast<int32_t>(bytes.size()), kSentinel, kSentinel};
        return dll().WriteComm32(io);
    }

    ScratchDirectory scratch_;
    DialogWatcher dialogs_;
    SevrinportLibrary library_;
};

TEST_F(DeviceServersTest, EachOpensTakesTheLineAndEchoesEveryByteValue) {
    for (const auto &server : kServers) {
        SCOPED_TRACE(server.what);
        OpenCommParams open = {server.port, kSentinel, kSentinel, kSentinel};
        const int32_t handle = dll().OpenComm32(&open);
        ASSERT_GT(handle, 0);
        CommStateParams state = {19200, 'n', 8, 1, kSentinel};
        EXPECT_NE(0, dll().SetCommState32(&state));

        const std::string bytes = NonzeroPattern(SEVRINPORT_BUFFER_SIZE);
        CommIoParams io;
        ASSERT_EQ(SEVRINPORT_BUFFER_SIZE, Write(bytes, &io));
        // Three bytes a read, so that ReadBuff32 shows every one of them.
        std::string back;
        int idle = 0; // reads that waited out their time-out: a few mean nothing more comes
        for (int reads = 0; back.size() < bytes.size() && reads < 2000 && idle < 3; ++reads) {
            io = CommIoParams{handle, kSentinel, 3, kSentinel, kSentinel};
            const int32_t n = dll().ReadComm32(&io);
            ASSERT_GE(n, 0) << "error " << io.error << " after " << back.size() << " bytes";
            char three[3];
            dll().ReadBuff32(three);
            back.append(three, static_cast<size_t>(n));
            if (n == 0) ++idle;
        }
        EXPECT_EQ(bytes, back);

        CloseCommParams close = {handle};
        EXPECT_NE(0, dll().CloseComm32(&close));
    }
    EXPECT_TRUE(dialogs_.seen().empty());
}

// ser2net killed while the port sits idle, 0.3 s after its last reply: the
// next write finds the connection closed and fails at once with the
// drop's code, instead of sending into it and reporting success.
TEST_F(DeviceServersTest, AServerKilledWhileThePortSitsIdleFailsTheNextWriteAtOnce) {
    std::string log;
    for (const auto &server : kServers) {
        SCOPED_TRACE(server.what);
        ASSERT_TRUE(ControlRequest(kNetworkControl, "start-ser2net"));
        OpenCommParams open = {server.port, kSentinel, kSentinel, kSentinel};
        const int32_t handle = dll().OpenComm32(&open);
        ASSERT_GT(handle, 0);
        CommIoParams io;
        ASSERT_EQ(4, Write("ping", &io));
        io = CommIoParams{handle, kSentinel, 4, kSentinel, kSentinel};
        ASSERT_EQ(4, dll().ReadComm32(&io)); // the echo: the server's last reply
        Sleep(300);
        ASSERT_TRUE(ControlRequest(kNetworkControl, "stop-ser2net"));

        const DWORD start = GetTickCount();
        EXPECT_EQ(-1, Write("next", &io));
        EXPECT_LT(GetTickCount() - start, 1000u);
        EXPECT_EQ(0, io.transferred);
        // A killed server's socket is closed in order by its system.
        EXPECT_EQ(kGracefulClose, io.error);
        log += oracle::WriteEntry(kGracefulClose);
        io = CommIoParams{handle, kSentinel, 4, kSentinel, kSentinel};
        EXPECT_EQ(-1, dll().ReadComm32(&io));
        EXPECT_EQ(kGracefulClose, io.error);

        CloseCommParams close = {handle};
        EXPECT_NE(0, dll().CloseComm32(&close));
    }
    EXPECT_EQ(2 * (sizeof kServers / sizeof kServers[0]), dialogs_.seen().size());
    EXPECT_EQ(log, oracle::WithoutResendLimitNote(oracle::ReadLogFile()));
}
