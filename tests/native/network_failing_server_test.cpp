// Network ports against servers that misbehave, drop or die, through the
// eight calls: each call ends by its own deadline, the bytes a server sent
// before it went are data, and every failure takes the local port's path.
#include "support/network_port_test.h"

#include "network/network_description.h"
#include "network/network_device.h"
#include "oracles/log_entries.h"

#include <string.h>

#include <string>

namespace {

const uint32_t kGracefulClose = 1226; // ERROR_GRACEFUL_DISCONNECT
const uint32_t kTimedOut = 10060;     // WSAETIMEDOUT

// Byte i of a stream no shift or repeat leaves unchanged: 251 is prime.
std::string Pattern(size_t from, size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((from + i) % 251);
    return bytes;
}

std::string Repeated(const std::string &piece, size_t times) {
    std::string out;
    for (size_t i = 0; i < times; ++i) out += piece;
    return out;
}

std::string ReadBufferOf(int32_t n) { return std::string(reinterpret_cast<char *>(g_portContext.readBuffer), n); }

class FailingServer : public NetworkPort {
protected:
    static CommErrorParams Query() {
        CommErrorParams p = {1, kSentinel, kSentinel, kSentinel};
        GetCommError32(&p);
        return p;
    }
    static int32_t Read(int32_t count, CommIoParams *io) {
        *io = {g_portContext.handle, kSentinel, count, kSentinel, kSentinel};
        return ReadComm32(io);
    }
};

// The receive buffer driven round more than once, the data arriving in odd
// pieces: every byte comes out once and in order, and the buffer's count
// stops at its size.
TEST_F(FailingServer, TheReceiveBufferWrapsAndFillsToItsSizeExactly) {
    Map("socket://127.0.0.1:4001?read_timeout_ms=0");
    ASSERT_GT(OpenMapped(), 0);
    const size_t total = 3 * kReceivedSize + 123;
    g_fakeLink.chunk = 37;
    server_.Send(Pattern(0, total));
    size_t got = 0;
    while (got < total) {
        SCOPED_TRACE(got);
        const CommErrorParams p = Query();
        const size_t waiting = total - got < kReceivedSize ? total - got : kReceivedSize;
        ASSERT_EQ(static_cast<int32_t>(waiting), p.inQueue);
        CommIoParams io;
        const int32_t n = Read(1000, &io);
        ASSERT_EQ(static_cast<int32_t>(waiting < 1000 ? waiting : 1000), n);
        ASSERT_EQ(Pattern(got, static_cast<size_t>(n)), ReadBufferOf(n));
        got += static_cast<size_t>(n);
    }
    EXPECT_EQ(0, Query().inQueue);
    EXPECT_EQ(0, g_dialogRecorder.count);
}

// What a server sent before it closed or reset is data: counted and read
// with success. Only the call that finds nothing left fails, with the
// kind of drop as its code.
TEST_F(FailingServer, BytesBeforeADropAreReadFirstAndTheDropIsToldByItsKind) {
    for (const uint32_t code : {kGracefulClose, kReset}) {
        SCOPED_TRACE(code);
        ResetLibraryState();
        CloseNetworkPorts();
        FakeLinkReset();
        Map("socket://127.0.0.1:4001?read_timeout_ms=100");
        ASSERT_GT(OpenMapped(), 0);
        server_.Send(Pattern(0, 500));
        g_fakeLink.receiveError = code;
        EXPECT_EQ(500, Query().inQueue);
        EXPECT_EQ(1, Query().ok);
        size_t got = 0;
        for (int i = 0; i < 2; ++i) {
            CommIoParams io;
            ASSERT_EQ(250, Read(250, &io));
            EXPECT_EQ(Pattern(got, 250), ReadBufferOf(250));
            got += 250;
        }
        EXPECT_EQ(0, g_dialogRecorder.count);
        CommIoParams io;
        EXPECT_EQ(-1, Read(3, &io));
        EXPECT_EQ(static_cast<int32_t>(code), io.error);
        const CommErrorParams p = Query();
        EXPECT_EQ(0, p.ok);
        EXPECT_EQ(static_cast<int32_t>(code), p.errors);
        // A write now sends nothing and fails with the same code.
        const uint32_t sent = g_fakeLink.fromClientCount;
        EXPECT_EQ(-1, Write("late", &io));
        EXPECT_EQ(static_cast<int32_t>(code), io.error);
        EXPECT_EQ(sent, g_fakeLink.fromClientCount);
    }
}

// A write looks at the socket first, and sends nothing to a server found
// gone, unless it answers bytes the server sent under 50 ms ago (a request
// after its reply: that window is the one a drop can still swallow a
// write in). A second write after the answer has nothing new to answer,
// and looks too. Both kinds, since both write through the same path.
TEST_F(FailingServer, AWriteLooksFirstUnlessTheServerWasHeardUnder50MsAgo) {
    const struct {
        const char *what;
        uint32_t sinceHeardMs;
        bool afterAWrite; // an answer went out already, at once
        bool looks;
    } cases[] = {
        {"at once", 0, false, false},
        {"49 ms later", 49, false, false},
        {"50 ms later", 50, false, true},
        {"300 ms later", 300, false, true},
        {"a second write, at once", 0, true, true},
    };
    for (const char *url :
         {"socket://127.0.0.1:4001?read_timeout_ms=100", "rfc2217://127.0.0.1:4001?read_timeout_ms=100"}) {
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(url) + ", " + c.what);
            ResetLibraryState();
            CloseNetworkPorts();
            FakeLinkReset();
            Map(url);
            ASSERT_GT(OpenMapped(), 0);
            server_.Send(ScriptedServer::Data("reply"));
            CommIoParams io;
            ASSERT_EQ(5, Read(5, &io));
            if (c.afterAWrite) {
                ASSERT_EQ(1, Write("!", &io));
            }
            FakeClockPass(c.sinceHeardMs * 1000ull);
            g_fakeLink.receiveError = kGracefulClose; // the server has gone since
            ForgetSent();
            const std::string logBefore = ReadLogFile();
            const int receives = g_fakeLink.receives;
            const int32_t result = Write("next", &io);
            EXPECT_EQ(c.looks, g_fakeLink.receives != receives);
            if (c.looks) {
                EXPECT_EQ(-1, result);
                EXPECT_EQ(static_cast<int32_t>(kGracefulClose), io.error);
                EXPECT_EQ(0, io.transferred);
                EXPECT_EQ("", server_.data);
                EXPECT_EQ(logBefore + oracle::WriteEntry(kGracefulClose), ReadLogFile());
            } else {
                EXPECT_EQ(4, result);
                EXPECT_EQ("next", server_.data);
            }
        }
    }
}

// A server that never stops sending what is not data (a stream of NOPs,
// one subnegotiation with no end, a flood of option requests) holds no
// call past its deadline: the read time-out for reads, the connect
// time-out for settings, a buffer's worth of bytes for a line query.
TEST_F(FailingServer, NoStreamOfNonDataHoldsACallPastItsDeadline) {
    const uint8_t IAC = 255, NOP = 241, SB = 250, DO = 253;
    const std::string nop{static_cast<char>(IAC), static_cast<char>(NOP)};
    const std::string request{static_cast<char>(IAC), static_cast<char>(DO), 24}; // terminal type, refused
    const struct {
        const char *what;
        std::string stream;
    } cases[] = {
        {"NOPs", Repeated(nop, 30000)},
        {"endless subnegotiation",
         std::string{static_cast<char>(IAC), static_cast<char>(SB), 44, 6} + std::string(60000, '\x1e')},
        {"option flood", Repeated(request, 20000)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        CloseNetworkPorts();
        FakeLinkReset();
        Map("rfc2217://127.0.0.1:4001?read_timeout_ms=250&connect_timeout_ms=400");
        ASSERT_GT(OpenMapped(), 0);
        server_.Send(c.stream);
        g_fakeLink.chunk = 64;
        g_fakeLink.msPerReceive = 1; // about 60 seconds of stream
        g_fakeLink.atOnceRoom = 30;  // the socket takes ten answers, then is full
        const uint32_t sentBefore = g_fakeLink.fromClientCount;

        uint32_t start = WaitClockMs();
        CommIoParams io;
        EXPECT_EQ(0, Read(10, &io));
        EXPECT_LE(WaitClockMs() - start, 251u) << "ReadComm32";
        EXPECT_LE(g_fakeLink.fromClientCount - sentBefore, 30u) << "answers waited for";

        start = WaitClockMs();
        EXPECT_NE(0, Query().ok);
        EXPECT_LE(WaitClockMs() - start, kReceivedSize / 64 + 1) << "GetCommError32";

        start = WaitClockMs();
        EXPECT_EQ(0, SetState(19200, 0, 8, 1));
        EXPECT_LE(WaitClockMs() - start, 401u) << "SetCommState32";
        EXPECT_EQ(kTimedOut, g_fakeDevice.lastError);
    }
}

// Confirmations that come after their call gave up count for nothing: the
// next SetCommState32 is judged on the replies to its own requests.
TEST_F(FailingServer, ALateConfirmationFailsOnlyTheCallItWasLateFor) {
    Map("rfc2217://127.0.0.1:4001?connect_timeout_ms=300");
    ServerScript script;
    script.confirmSettings = false;
    ASSERT_GT(OpenMapped(script), 0);
    EXPECT_EQ(0, SetState(9600, 0, 8, 1));
    EXPECT_EQ(kTimedOut, g_fakeDevice.lastError);
    // The four late answers to 9600 8N1, ahead of the answers to 19200 7E2.
    server_.Send(ScriptedServer::Subnegotiation(101, std::string("\x00\x00\x25\x80", 4)) +
                 ScriptedServer::Subnegotiation(102, "\x08") + ScriptedServer::Subnegotiation(103, "\x01") +
                 ScriptedServer::Subnegotiation(104, "\x01"));
    ServerScript confirming;
    server_.Start(confirming);
    EXPECT_NE(0, SetState(19200, 'e', 7, 2, 2));
    NetworkPortState state;
    ASSERT_TRUE(DescribeNetworkPort(g_portContext.handle, &state));
    EXPECT_TRUE(state.settingsConfirmed);
    EXPECT_EQ(19200u, state.confirmed.baudRate);
}

// A server that confirms some of the four settings and not the rest fails
// the call with a time-out, and the description says what it confirmed;
// one that confirms none says so, not a row of zeros.
TEST_F(FailingServer, SettingsConfirmedInPartOrNotAtAllAreToldApart) {
    const struct {
        const char *what;
        uint8_t codes; // bit n: setting code n confirmed
        const char *told;
    } cases[] = {
        {"three of four", 0x0e, "not all confirmed; the server last confirmed 19200 8N?"},
        {"none", 0x00, "not confirmed; the server answered none of the four settings"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        CloseNetworkPorts();
        FakeLinkReset();
        Map("rfc2217://127.0.0.1:4001?connect_timeout_ms=300");
        ServerScript script;
        script.confirmCodes = c.codes;
        ASSERT_GT(OpenMapped(script), 0);
        EXPECT_EQ(0, SetState(19200, 0, 8, 1));
        EXPECT_EQ(kTimedOut, g_fakeDevice.lastError);
        DeviceDescription d;
        memset(&d, 0, sizeof d);
        DescribeNetworkSettings(g_portContext.handle, &d);
        EXPECT_STREQ(c.told, d.text);
    }
}

} // namespace
