// Network ports through the real DLL, loaded with a port map that names
// pySerial's RFC 2217 server (serving one end of a pty pair whose other end
// is a local port here) and a plain TCP echo.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>

#include "oracles/log_entries.h"
#include "oracles/log_file.h"
#include "support/own_process.h"
#include "support/byte_patterns.h"
#include "support/cable_control.h"
#include "support/scratch_directory.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/mapped_library.h"
#include "winsupport/serial_line.h"
#include "winsupport/sevrinport_binding.h"
#include "winsupport/wine_ports.h"

namespace {

// The test's own settings file maps three numbers of the environment's
// layout over what Wine would open for them, each one whose local open
// would not pass for the network port if the map were not read:
const int kRfc2217Port = kLoopbackPort;      // rfc2217://127.0.0.1:<pySerial's server>
const int kSocketPort = kUnmappedPort;       // socket://127.0.0.1:<echo>
const int kUnreachablePort = kWideCablePort; // rfc2217://127.0.0.1:<a port nothing listens on>
// Not in the map: a local port.
const int kLocalPort = kCablePort;

const char kNetworkControl[] = "network-control";
// pySerial's server serves one client at a time and takes the next only
// once its reader thread has seen the last one go, up to three seconds.
const DWORD kReadTimeoutMs = 2000;
const int32_t kSentinel = 0x5A5A5A5A;

} // namespace

class NetworkPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string rfc2217 = PortsFile("rfc2217.port");
        const std::string echo = PortsFile("echo.port");
        ASSERT_FALSE(rfc2217.empty()) << "no RFC 2217 server: run under run-wine-tests.sh";
        ASSERT_TRUE(ControlRequest(kNetworkControl, "start")) << "the RFC 2217 server did not start";
        ASSERT_TRUE(scratch_.Enter());
        const std::string map =
            "[Ports]\r\n" +
            MapLine(kRfc2217Port, "rfc2217://127.0.0.1:" + rfc2217 +
                                      "?connect_timeout_ms=8000&read_timeout_ms=" + std::to_string(kReadTimeoutMs)) +
            MapLine(kSocketPort, "socket://127.0.0.1:" + echo + "?read_timeout_ms=1000") +
            MapLine(kUnreachablePort, "rfc2217://127.0.0.1:" + ClosedPort() + "?connect_timeout_ms=1000");
        ASSERT_TRUE(dialogs_.Start());
        std::string why;
        ASSERT_TRUE(LoadWithSettings(scratch_.path(), SevrinportBesideProgram(), map, &library_, &why)) << why;
        far_.Reset(OpenPortDirectly(kNetworkFarPort));
        ASSERT_TRUE(far_.valid()) << "COM" << kNetworkFarPort << " did not open";
        ASSERT_TRUE(ResetLine(far_.get()));
    }

    void TearDown() override {
        if (handle_ > 0) {
            CloseCommParams close = {handle_};
            dll().CloseComm32(&close);
        }
        far_.Reset();
        library_.Unload();
        dialogs_.Stop();
        scratch_.Leave();
        // The next test finds the server up, whatever this one did to it.
        EXPECT_TRUE(ControlRequest(kNetworkControl, "start"));
    }

    const SevrinportCalls &dll() const { return library_.calls(); }

    int32_t Open(int port) {
        OpenCommParams open = {port, kSentinel, kSentinel, kSentinel};
        const int32_t handle = dll().OpenComm32(&open);
        EXPECT_EQ(handle, open.handle);
        EXPECT_EQ(kSentinel, open.reserved1);
        if (handle > 0) handle_ = handle;
        return handle;
    }

    int32_t Write(const std::string &bytes, CommIoParams *io) {
        dll().WriteBuff32(bytes.c_str());
        io->count = static_cast<int32_t>(bytes.size());
        return dll().WriteComm32(io);
    }

    // A privileged port of the loopback that no test machine serves.
    static std::string ClosedPort() { return "1"; }

    ScratchDirectory scratch_;
    DialogWatcher dialogs_;
    SevrinportLibrary library_;
    ScopedHandle far_;
    int32_t handle_ = -1;
};

// The sockets library stays loaded once a network port has opened: after
// another test's network open, this one runs again in a process of its own.
TEST_F(NetworkPortTest, TheSocketsLibraryIsLoadedAtTheFirstNetworkOpenFromTheSystemFolder) {
    if (GetModuleHandleA("ws2_32.dll") != NULL) {
        EXPECT_EQ(0, RunTestInOwnProcess(60000)) << "in a process of its own";
        return;
    }
    const int32_t local = Open(kLocalPort);
    ASSERT_GT(local, 0);
    EXPECT_EQ(NULL, GetModuleHandleA("ws2_32.dll")) << "a local port needs no sockets";

    ASSERT_GT(Open(kRfc2217Port), 0);
    HMODULE sockets = GetModuleHandleA("ws2_32.dll");
    ASSERT_NE(HMODULE(NULL), sockets);
    char loaded[MAX_PATH] = {0};
    char system[MAX_PATH] = {0};
    ASSERT_NE(0u, GetModuleFileNameA(sockets, loaded, MAX_PATH));
    ASSERT_NE(0u, GetSystemDirectoryA(system, MAX_PATH));
    EXPECT_EQ(0, _strnicmp(loaded, system, strlen(system))) << loaded << " is not under " << system;
}

TEST_F(NetworkPortTest, TheSettingsTheCallerAsksForReachThePseudoTerminal) {
    const int32_t handle = Open(kRfc2217Port);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(3, handle & 3); // never a kernel handle's shape
    const struct {
        int32_t baud;
        const char *speed;
    } cases[] = {{19200, "speed 19200 baud"}, {115200, "speed 115200 baud"}, {1200, "speed 1200 baud"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.baud);
        CommStateParams state = {c.baud, 'n', 8, 1, kSentinel};
        EXPECT_NE(0, dll().SetCommState32(&state));
        EXPECT_EQ(0, state.status);
        EXPECT_EQ(0, state.parity);
        ASSERT_TRUE(ControlRequest(kNetworkControl, "stty"));
        const std::string stty = PortsFile("network-control.stty");
        EXPECT_NE(std::string::npos, stty.find(c.speed)) << stty;
    }
    // Two stop bits; a Linux pty refuses parity and data sizes other than 8
    // (tcsetattr fails, and pySerial's server with it), so those two are
    // proven against the native tier's scripted server only.
    CommStateParams state = {9600, 'n', 8, 2, kSentinel};
    EXPECT_NE(0, dll().SetCommState32(&state));
    ASSERT_TRUE(ControlRequest(kNetworkControl, "stty"));
    const std::string stty = PortsFile("network-control.stty");
    EXPECT_NE(std::string::npos, stty.find("speed 9600 baud")) << stty;
    EXPECT_NE(std::string::npos, stty.find(" cstopb ")) << stty;
    state.stopBits = 1;
    EXPECT_NE(0, dll().SetCommState32(&state));
    ASSERT_TRUE(ControlRequest(kNetworkControl, "stty"));
    EXPECT_NE(std::string::npos, PortsFile("network-control.stty").find(" -cstopb "));
    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_EQ("", oracle::WithoutResendLimitNote(oracle::ReadLogFile()));
}

TEST_F(NetworkPortTest, AFullBufferCrossesBothWaysWith0xFFIntact) {
    ASSERT_GT(Open(kRfc2217Port), 0);
    const std::string bytes = NonzeroPattern(SEVRINPORT_BUFFER_SIZE);
    CommIoParams io = {kSentinel, kSentinel, 0, kSentinel, kSentinel};
    EXPECT_EQ(1024, Write(bytes, &io));
    EXPECT_EQ(kSentinel, io.error);
    EXPECT_EQ(bytes, ReceiveBytes(far_.get(), 1024, 5000));

    ASSERT_TRUE(SendBytes(far_.get(), bytes.data(), 1024));
    CommIoParams read = {handle_, kSentinel, 1024, kSentinel, kSentinel};
    std::string received;
    // The map's read time-out ends a read with what came; the rest follows.
    for (int i = 0; i < 10 && received.size() < 1024; ++i) {
        read.count = static_cast<int32_t>(1024 - received.size());
        const int32_t n = dll().ReadComm32(&read);
        ASSERT_GE(n, 0);
        // The bytes are in the library's buffer; ReadBuff32 hands out three.
        char first[3];
        dll().ReadBuff32(first);
        if (n > 0) {
            EXPECT_EQ(bytes[received.size()], first[0]);
        }
        received += bytes.substr(received.size(), static_cast<size_t>(n));
    }
    EXPECT_EQ(1024u, received.size());

    // Bytes waiting show in the input queue.
    ASSERT_TRUE(SendBytes(far_.get(), "\xff\x01\xff", 3));
    CommErrorParams line = {5, kSentinel, kSentinel, kSentinel};
    for (int i = 0; i < 100 && line.inQueue != 3; ++i) {
        EXPECT_NE(0, dll().GetCommError32(&line));
        Sleep(20);
    }
    EXPECT_EQ(3, line.inQueue);
    EXPECT_EQ(0, line.errors);
    read.count = 3;
    EXPECT_EQ(3, dll().ReadComm32(&read));
    char three[3];
    dll().ReadBuff32(three);
    EXPECT_EQ(std::string("\xff\x01\xff", 3), std::string(three, 3));
    EXPECT_TRUE(dialogs_.seen().empty());
}

TEST_F(NetworkPortTest, AServerKilledMidStreamTakesEachCallsFailurePath) {
    ASSERT_GT(Open(kRfc2217Port), 0);
    CommIoParams io = {0, kSentinel, 0, kSentinel, kSentinel};
    ASSERT_EQ(5, Write("first", &io));
    ASSERT_EQ("first", ReceiveBytes(far_.get(), 5, 3000));
    ASSERT_TRUE(ControlRequest(kNetworkControl, "stop"));

    EXPECT_EQ(-1, Write("second", &io));
    const int32_t code = io.error;
    EXPECT_NE(0, code);
    EXPECT_NE(kSentinel, code);
    ASSERT_EQ(1u, dialogs_.seen().size());
    EXPECT_EQ("Write Error", dialogs_.seen()[0].body);
    EXPECT_EQ("Write 6 bytes", dialogs_.seen()[0].title);
    EXPECT_EQ(oracle::WriteEntry(code), oracle::WithoutResendLimitNote(oracle::ReadLogFile()));

    CommIoParams read = {handle_, kSentinel, 4, kSentinel, kSentinel};
    EXPECT_EQ(-1, dll().ReadComm32(&read));
    EXPECT_EQ(code, read.error);
    ASSERT_EQ(2u, dialogs_.seen().size());
    EXPECT_EQ("Read Error", dialogs_.seen()[1].body);
    EXPECT_EQ("Read 4 bytes", dialogs_.seen()[1].title);

    CommErrorParams line = {3, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(0, dll().GetCommError32(&line));
    EXPECT_EQ(code, line.errors);
    ASSERT_EQ(3u, dialogs_.seen().size());
    EXPECT_EQ("GetCommError32 Error", dialogs_.seen()[2].body);

    // Closing a dropped port still succeeds: the connection is the library's to end.
    CloseCommParams close = {handle_};
    EXPECT_NE(0, dll().CloseComm32(&close));
    handle_ = -1;
}

// pySerial's server ended while the port sits idle, 0.3 s after its last
// reply: the next write finds the connection closed and fails at once with
// the drop's code, instead of sending into it and reporting success.
TEST_F(NetworkPortTest, AServerEndedWhileThePortSitsIdleFailsTheNextWriteAtOnce) {
    ASSERT_GT(Open(kRfc2217Port), 0);
    CommIoParams io = {0, kSentinel, 0, kSentinel, kSentinel};
    ASSERT_EQ(4, Write("ping", &io));
    ASSERT_EQ("ping", ReceiveBytes(far_.get(), 4, 3000));
    ASSERT_TRUE(SendBytes(far_.get(), "pong", 4));
    CommIoParams read = {handle_, kSentinel, 4, kSentinel, kSentinel};
    ASSERT_EQ(4, dll().ReadComm32(&read));
    Sleep(300);
    ASSERT_TRUE(ControlRequest(kNetworkControl, "stop"));

    const DWORD start = GetTickCount();
    EXPECT_EQ(-1, Write("next", &io));
    EXPECT_LT(GetTickCount() - start, 1000u);
    EXPECT_EQ(0, io.transferred);
    EXPECT_EQ(1226, io.error); // ERROR_GRACEFUL_DISCONNECT: its system closed its socket in order
    EXPECT_EQ(oracle::WriteEntry(1226), oracle::WithoutResendLimitNote(oracle::ReadLogFile()));
}

TEST_F(NetworkPortTest, AnUnreachableServerIsARefusedOpen) {
    const DWORD start = GetTickCount();
    EXPECT_EQ(-1, Open(kUnreachablePort));
    EXPECT_LT(GetTickCount() - start, 3000u);
    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_EQ("", oracle::WithoutResendLimitNote(oracle::ReadLogFile()));
}

TEST_F(NetworkPortTest, ASocketPortMovesBytesAsTheyAreAndLeavesSettingsToTheServer) {
    const int32_t handle = Open(kSocketPort);
    ASSERT_GT(handle, 0);
    CommStateParams state = {57600, 'o', 7, 1, kSentinel};
    EXPECT_NE(0, dll().SetCommState32(&state));
    CommIoParams io = {0, kSentinel, 0, kSentinel, kSentinel};
    const std::string bytes = NonzeroPattern(SEVRINPORT_BUFFER_SIZE);
    EXPECT_EQ(1024, Write(bytes, &io));
    CommIoParams read = {handle, kSentinel, 1024, kSentinel, kSentinel};
    EXPECT_EQ(1024, dll().ReadComm32(&read));
    char three[3];
    dll().ReadBuff32(three);
    EXPECT_EQ(bytes.substr(0, 3), std::string(three, 3));
    read.count = 10;
    EXPECT_EQ(0, dll().ReadComm32(&read)); // the echo has nothing more: the map's read time-out
    EXPECT_TRUE(dialogs_.seen().empty());
}

TEST_F(NetworkPortTest, OpensSwitchBetweenNetworkAndLocalPorts) {
    const int32_t network = Open(kRfc2217Port);
    ASSERT_GT(network, 0);
    const int32_t local = Open(kLocalPort);
    ASSERT_GT(local, 0);
    EXPECT_EQ(0, local & 3); // the platform's own handle
    EXPECT_TRUE(HandleIsOpen(AsHandle(local)));
    // The network port was closed by that open: the server, which serves
    // one client at a time, takes a new one. The local port went with this
    // open; its handle value may now name the new socket, never a port.
    EXPECT_GT(Open(kRfc2217Port), 0);
    DCB dcb;
    dcb.DCBlength = sizeof dcb;
    EXPECT_FALSE(GetCommState(AsHandle(local), &dcb));
    EXPECT_TRUE(dialogs_.seen().empty());
}
