// Network ports against servers that misbehave, over real sockets: the
// scripted servers of hostile_servers.py, each on its own port, and the
// environment's raw TCP echo. Every call is timed against the deadline the
// map gives it, so a server that holds one fails the test in seconds.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "oracles/log_entries.h"
#include "oracles/log_file.h"
#include "support/cable_control.h"
#include "support/scratch_directory.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/mapped_library.h"
#include "winsupport/sevrinport_binding.h"

namespace {

// Numbers of the environment's layout that the test's map takes over.
const int kNopFloodPort = 6;
const int kEndlessSubnegotiationPort = 7;
const int kOptionFloodPort = 8;
const int kNoReadingPort = 9;
const int kDataThenClosePort = 14;
const int kDataThenResetPort = 15;
const int kLateConfirmationPort = 16;
const int kRestartPort = 4;
const int kEchoPort = 10;

// The deadlines the map gives, and what a call may take beyond its own.
const DWORD kConnectTimeoutMs = 500;
const DWORD kReadTimeoutMs = 250;
const DWORD kWriteTimeoutMs = 500;
const DWORD kNoReadingWriteTimeoutMs = 1000;
const DWORD kSlackMs = 500;

const int32_t kSentinel = 0x5A5A5A5A;
const uint32_t kGracefulDisconnect = 1226;
const uint32_t kConnectionReset = 10054;
const uint32_t kTimedOut = 10060;

// What the drop servers send before they go: 1 + i % 251, never a zero.
const size_t kDropBytes = 500;
const DWORD kDropAfterMs = 500; // after the bytes
char DropByte(size_t i) { return static_cast<char>(1 + i % 251); }

std::string Url(const char *scheme, const char *portFile, const char *options) {
    return std::string(scheme) + "://127.0.0.1:" + PortsFile(portFile) + "?" + options;
}

DWORD Since(DWORD start) { return GetTickCount() - start; }

} // namespace

class HostileServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(FileExistsInPorts("hostile.ready")) << "no misbehaving servers: run under run-wine-tests.sh";
        ASSERT_TRUE(scratch_.Enter());
        const std::string deadlines = "connect_timeout_ms=" + std::to_string(kConnectTimeoutMs) +
                                      "&read_timeout_ms=" + std::to_string(kReadTimeoutMs) +
                                      "&write_timeout_ms=" + std::to_string(kWriteTimeoutMs);
        const std::string noReading =
            "read_timeout_ms=250&write_timeout_ms=" + std::to_string(kNoReadingWriteTimeoutMs);
        const std::string settings =
            "[Trace]\r\nOutput=" + TracePath() + "\r\n[Ports]\r\n" +
            MapLine(kNopFloodPort, Url("rfc2217", "hostile-nop-flood.port", deadlines.c_str())) +
            MapLine(kEndlessSubnegotiationPort,
                    Url("rfc2217", "hostile-endless-subnegotiation.port", deadlines.c_str())) +
            MapLine(kOptionFloodPort, Url("rfc2217", "hostile-option-flood.port", deadlines.c_str())) +
            MapLine(kNoReadingPort, Url("socket", "hostile-no-reading.port", noReading.c_str())) +
            MapLine(kDataThenClosePort, Url("socket", "hostile-data-then-close.port", "read_timeout_ms=250")) +
            MapLine(kDataThenResetPort, Url("socket", "hostile-data-then-reset.port", "read_timeout_ms=250")) +
            MapLine(kLateConfirmationPort, Url("rfc2217", "hostile-late-confirmation.port", deadlines.c_str())) +
            MapLine(kRestartPort,
                    Url("rfc2217", "hostile-restart.port", "reconnect=1&connect_timeout_ms=1000&read_timeout_ms=200")) +
            MapLine(kEchoPort, Url("rfc2217", "echo.port", "connect_timeout_ms=2000"));
        ASSERT_TRUE(dialogs_.Start());
        std::string why;
        ASSERT_TRUE(LoadWithSettings(scratch_.path(), SevrinportBesideProgram(), settings, &library_, &why)) << why;
    }

    void TearDown() override {
        if (handle_ > 0) {
            CloseCommParams close = {handle_};
            dll().CloseComm32(&close);
        }
        library_.Unload();
        dialogs_.Stop();
        scratch_.Leave();
    }

    static bool FileExistsInPorts(const char *name) {
        std::string directory;
        return PortsDirectory(&directory) && FileExists(directory + "\\" + name);
    }

    std::string TracePath() const { return scratch_.path() + "\\trace.txt"; }

    const SevrinportCalls &dll() const { return library_.calls(); }

    int32_t Open(int port) {
        OpenCommParams open = {port, kSentinel, kSentinel, kSentinel};
        const int32_t handle = dll().OpenComm32(&open);
        if (handle > 0) handle_ = handle;
        return handle;
    }

    int32_t Read(int32_t count, CommIoParams *io) {
        *io = CommIoParams{handle_, kSentinel, count, kSentinel, kSentinel};
        return dll().ReadComm32(io);
    }

    int32_t Write(const std::string &bytes, CommIoParams *io) {
        dll().WriteBuff32(bytes.c_str());
        *io = CommIoParams{kSentinel, kSentinel, static_cast<int32_t>(bytes.size()), kSentinel, kSentinel};
        return dll().WriteComm32(io);
    }

    int32_t SetBaud(int32_t baud) {
        CommStateParams state = {baud, 'n', 8, 1, kSentinel};
        return dll().SetCommState32(&state);
    }

    // What ReadBuff32 hands out after a read: at most three bytes.
    std::string Staged(int32_t n) {
        char three[3] = {0, 0, 0};
        dll().ReadBuff32(three);
        return std::string(three, n < 3 ? static_cast<size_t>(n) : 3u);
    }

    // Up to length bytes the server sends, three a read, as ReadBuff32 shows them.
    std::string Reply(size_t length) {
        std::string reply;
        CommIoParams io;
        for (int i = 0; i < 20 && reply.size() < length; ++i) {
            const size_t left = length - reply.size();
            const int32_t n = Read(static_cast<int32_t>(left < 3 ? left : 3), &io);
            if (n < 0) return reply + " (then error " + std::to_string(io.error) + ")";
            reply += Staged(n);
        }
        return reply;
    }

    ScratchDirectory scratch_;
    DialogWatcher dialogs_;
    SevrinportLibrary library_;
    int32_t handle_ = -1;
};

// A stream of non-data bytes, an endless subnegotiation and a flood of
// option requests (whose replies the server never reads) each once kept
// every call busy for as long as the server went on.
TEST_F(HostileServerTest, NoServerHoldsACallPastItsDeadline) {
    const struct {
        const char *what;
        int port;
    } cases[] = {
        {"IAC NOP without end", kNopFloodPort},
        {"a subnegotiation without end", kEndlessSubnegotiationPort},
        {"100,000 option requests", kOptionFloodPort},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DWORD start = GetTickCount();
        ASSERT_GT(Open(c.port), 0);
        EXPECT_LE(Since(start), kConnectTimeoutMs + kSlackMs) << "OpenComm32";

        CommIoParams io;
        start = GetTickCount();
        EXPECT_EQ(0, Read(10, &io)) << "not one data byte was sent";
        EXPECT_LE(Since(start), kReadTimeoutMs + kSlackMs) << "ReadComm32";

        CommErrorParams line = {1, kSentinel, kSentinel, kSentinel};
        start = GetTickCount();
        dll().GetCommError32(&line);
        EXPECT_LE(Since(start), kReadTimeoutMs + kSlackMs) << "GetCommError32";
        EXPECT_EQ(0, line.inQueue);

        start = GetTickCount();
        EXPECT_EQ(0, SetBaud(19200)) << "the server confirms nothing";
        EXPECT_LE(Since(start), kConnectTimeoutMs + kSlackMs) << "SetCommState32";

        // Last: a write that passes its time-out may leave the port failed.
        start = GetTickCount();
        const int32_t written = Write("abc", &io);
        EXPECT_LE(Since(start), kWriteTimeoutMs + kSlackMs) << "WriteComm32";
        if (written == -1) {
            EXPECT_EQ(static_cast<int32_t>(kTimedOut), io.error);
        } else {
            EXPECT_EQ(3, written);
        }

        CloseCommParams close = {handle_};
        EXPECT_NE(0, dll().CloseComm32(&close));
        handle_ = -1;
    }
}

TEST_F(HostileServerTest, AServerThatStopsReadingFailsTheWriteAfterItsTimeOut) {
    ASSERT_GT(Open(kNoReadingPort), 0);
    const std::string block(SEVRINPORT_BUFFER_SIZE, 'w');
    const DWORD start = GetTickCount();
    CommIoParams io;
    int32_t written = 0;
    DWORD took = 0;
    int writes = 0;
    // The socket's buffers take some megabytes before a write must wait.
    for (; writes < 20000 && Since(start) < 15000; ++writes) {
        const DWORD before = GetTickCount();
        written = Write(block, &io);
        took = Since(before);
        if (written != static_cast<int32_t>(block.size())) break;
    }
    ASSERT_EQ(-1, written) << "after " << writes << " writes in " << Since(start) << " ms";
    EXPECT_EQ(static_cast<int32_t>(kTimedOut), io.error);
    EXPECT_GE(took + 50, kNoReadingWriteTimeoutMs);
    EXPECT_LE(took, kNoReadingWriteTimeoutMs + kSlackMs);
    EXPECT_GE(io.transferred, 0);
    EXPECT_LT(io.transferred, static_cast<int32_t>(block.size()));
    ASSERT_EQ(1u, dialogs_.seen().size());
    EXPECT_EQ("Write Error", dialogs_.seen()[0].body);
    EXPECT_EQ("Write 1024 bytes", dialogs_.seen()[0].title);
    EXPECT_EQ(oracle::WriteEntry(kTimedOut), oracle::WithoutRetransmitLimitEntry(oracle::ReadLogFile()));
}

// The bytes a server sent before it went are handed out as data, in
// order, with success; the first call that needs the connection after
// them fails with the kind of drop it was.
TEST_F(HostileServerTest, BytesBeforeADropAreDataAndTheDropIsToldByItsKind) {
    // Under Wine 8 a reset reads as an orderly close unless a receive is
    // waiting when it comes (measured with raw Winsock too), so the reset
    // is met by reads that wait, once the bytes are taken.
    const struct {
        const char *what;
        int port;
        uint32_t code;
        bool readWhileItGoes;
    } cases[] = {
        {"orderly close", kDataThenClosePort, kGracefulDisconnect, false},
        {"reset", kDataThenResetPort, kConnectionReset, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        dialogs_.Clear();
        ASSERT_GT(Open(c.port), 0);
        if (!c.readWhileItGoes) {
            Sleep(kDropAfterMs + 400); // the server has sent and gone
            CommErrorParams line = {2, kSentinel, kSentinel, kSentinel};
            EXPECT_NE(0, dll().GetCommError32(&line));
            EXPECT_EQ(static_cast<int32_t>(kDropBytes), line.inQueue);
            EXPECT_EQ(0, line.errors);
        }

        size_t got = 0;
        CommIoParams io;
        while (got < kDropBytes) {
            const int32_t n = Read(3, &io);
            ASSERT_GE(n, 0) << "at byte " << got << ", error " << io.error;
            std::string expected;
            for (int32_t i = 0; i < n; ++i) expected += DropByte(got + static_cast<size_t>(i));
            ASSERT_EQ(expected, Staged(n)) << "at byte " << got;
            got += static_cast<size_t>(n);
        }
        EXPECT_TRUE(dialogs_.seen().empty());

        int32_t n = 0;
        for (DWORD start = GetTickCount(); n == 0 && Since(start) < kDropAfterMs + 2000;) n = Read(3, &io);
        EXPECT_EQ(-1, n);
        EXPECT_EQ(static_cast<int32_t>(c.code), io.error);
        CommErrorParams line = {3, kSentinel, kSentinel, kSentinel};
        EXPECT_EQ(0, dll().GetCommError32(&line));
        EXPECT_EQ(static_cast<int32_t>(c.code), line.errors);
        CloseCommParams close = {handle_};
        EXPECT_NE(0, dll().CloseComm32(&close));
        handle_ = -1;
    }
}

// The server confirms the first settings after the call gave up on them;
// the next call, confirmed at once, must not be judged on those.
TEST_F(HostileServerTest, ALateConfirmationFailsOnlyTheCallItWasLateFor) {
    ASSERT_GT(Open(kLateConfirmationPort), 0);
    DWORD start = GetTickCount();
    EXPECT_EQ(0, SetBaud(9600));
    EXPECT_LE(Since(start), kConnectTimeoutMs + kSlackMs);
    Sleep(2000); // the late confirmations arrive
    start = GetTickCount();
    EXPECT_NE(0, SetBaud(19200));
    EXPECT_LE(Since(start), kConnectTimeoutMs + kSlackMs);
}

// A raw TCP port that echoes sends the library's own requests back, which
// the negotiation alone takes for agreement.
TEST_F(HostileServerTest, ARawEchoBehindAnRfc2217UrlIsRefusedAtOpen) {
    const DWORD start = GetTickCount();
    EXPECT_EQ(-1, Open(kEchoPort));
    EXPECT_LE(Since(start), 2000 + kSlackMs);
    std::string trace;
    ASSERT_TRUE(ReadWholeFile(TracePath(), &trace));
    const size_t call = trace.find(" OpenComm32 ");
    ASSERT_NE(std::string::npos, call) << trace;
    const std::string line = trace.substr(call, trace.find('\n', call) - call);
    EXPECT_NE(std::string::npos, line.find("= -1 failed: 0x3a:58")) << "not ERROR_BAD_NET_RESP: " << line;
    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_EQ("", oracle::WithoutRetransmitLimitEntry(oracle::ReadLogFile()));
}

// The server hangs up and comes back a second later. The call that sees
// the drop fails; later calls reach the server again, with the line
// settings it was last given, and the application never opens anew.
TEST_F(HostileServerTest, WithReconnectARestartedServerIsReachedAgainWithoutANewOpen) {
    ASSERT_GT(Open(kRestartPort), 0);
    ASSERT_NE(0, SetBaud(19200));
    CommIoParams io;
    ASSERT_EQ(1, Write("?", &io));
    ASSERT_EQ("19200", Reply(5));

    ASSERT_EQ(1, Write("!", &io)); // the server hangs up
    Sleep(200);
    EXPECT_EQ(-1, Read(1, &io)) << "the call that sees the drop fails";
    EXPECT_EQ(static_cast<int32_t>(kGracefulDisconnect), io.error);

    const DWORD start = GetTickCount();
    bool back = false;
    while (!back && Since(start) < 8000) {
        back = Write("?", &io) == 1;
        if (!back) Sleep(100);
    }
    ASSERT_TRUE(back) << "not reached again in " << Since(start) << " ms";
    EXPECT_EQ("19200", Reply(5)) << "the settings last confirmed were not sent again";
}
