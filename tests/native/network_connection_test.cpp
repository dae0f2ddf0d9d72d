// How a network port connects and stays connected: what the map's options
// hand the link, what a peer must answer to be taken for a server, the
// table of connections and its handles, and reconnecting after a drop.
#include "support/network_port_test.h"

#include "network/com_port_handshake.h"
#include "network/network_description.h"
#include "network/network_device.h"
#include "network/server_settings_query.h"

#include <string.h>

#include <string>

namespace {

const uint32_t kGracefulClose = 1226; // ERROR_GRACEFUL_DISCONNECT
const uint32_t kRefused = 10061;      // WSAECONNREFUSED
const uint32_t kTimedOut = 10060;     // WSAETIMEDOUT

class NetworkConnection : public NetworkPort {};

// Every option reaches the link as written, and the defaults are those the
// docs give.
TEST_F(NetworkConnection, TheMapsOptionsReachTheConnect) {
    const struct {
        const char *url;
        uint32_t connectMs, writeMs, keepAliveMs;
    } cases[] = {
        {"rfc2217://127.0.0.1:4001", 3000, 30000, 5000},
        {"rfc2217://127.0.0.1:4001?connect_timeout_ms=250&write_timeout_ms=700&keepalive_ms=1000", 250, 700, 1000},
        {"socket://127.0.0.1:4001?keepalive_ms=0&write_timeout_ms=0", 3000, 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.url);
        ResetLibraryState();
        CloseNetworkPorts();
        FakeLinkReset();
        Map(c.url);
        ASSERT_GT(OpenMapped(), 0);
        EXPECT_EQ(c.connectMs, g_fakeLink.options.connectTimeoutMs);
        EXPECT_EQ(c.writeMs, g_fakeLink.options.writeTimeoutMs);
        EXPECT_EQ(c.keepAliveMs, g_fakeLink.options.keepAliveMs);
    }
}

// read_timeout_ms=0 hands out what has come and waits for nothing.
TEST_F(NetworkConnection, AReadWithNoTimeOutReturnsWhatHasComeThenNothing) {
    Map("socket://127.0.0.1:4001?read_timeout_ms=0");
    ASSERT_GT(OpenMapped(), 0);
    server_.Send("ab");
    CommIoParams io = {g_portContext.handle, kSentinel, 5, kSentinel, kSentinel};
    EXPECT_EQ(2, ReadComm32(&io));
    EXPECT_EQ(0, ReadComm32(&io));
    EXPECT_EQ(0u, g_fakeLink.waitedMs);
    EXPECT_EQ(0, g_dialogRecorder.count);
}

// A socket is full duplex: a write sends at once, with nothing received
// first when the server has just spoken, and a read is one receive.
TEST_F(NetworkConnection, ARequestAndItsAnswerCostOneSendAndOneReceive) {
    Map("socket://127.0.0.1:4001?read_timeout_ms=100");
    ASSERT_GT(OpenMapped(), 0);
    server_.Send("x");
    CommIoParams io = {g_portContext.handle, kSentinel, 1, kSentinel, kSentinel};
    ASSERT_EQ(1, ReadComm32(&io));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const int sends = g_fakeLink.sends;
        const int receives = g_fakeLink.receives;
        ASSERT_EQ(1, Write("?", &io));
        server_.Send("!");
        io = {g_portContext.handle, kSentinel, 1, kSentinel, kSentinel};
        ASSERT_EQ(1, ReadComm32(&io));
        EXPECT_EQ(1, g_fakeLink.sends - sends);
        EXPECT_EQ(1, g_fakeLink.receives - receives);
    }
}

// A refused COM-PORT option, and a peer that sends the library's own
// requests back (a raw port that echoes, given an rfc2217 URL), are
// refused opens, each with its own code; the trace and the port checker
// are told which.
TEST_F(NetworkConnection, OnlyAPeerThatAnswersAsAServerIsTakenForOne) {
    const struct {
        const char *what;
        bool accept, echo, answerQuestions;
        uint32_t code;
        const char *told; // what the trace's description of the open ends with
    } cases[] = {
        {"option refused", false, false, true, 50, "\", not connected"},
        {"echo", true, true, true, 58,
         "\", not connected: the peer sends back what it is sent, a raw TCP port given an rfc2217:// URL"},
        {"the question unanswered", true, false, false, kTimedOut, "\", not connected"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        CloseNetworkPorts();
        FakeLinkReset();
        Map("rfc2217://127.0.0.1:4001?connect_timeout_ms=400");
        ServerScript script;
        script.acceptComPort = c.accept;
        script.echo = c.echo;
        script.answerQuestions = c.answerQuestions;
        const uint32_t start = WaitClockMs();
        EXPECT_EQ(-1, OpenMapped(script));
        EXPECT_LE(WaitClockMs() - start, 400u);
        EXPECT_EQ(c.code, ThreadLastError());
        EXPECT_FALSE(g_fakeLink.open);
        EXPECT_EQ(0, g_dialogRecorder.count);
        EXPECT_FALSE(LogFileExists());
        DeviceDescription d;
        memset(&d, 0, sizeof d);
        DescribeNetworkOpen("rfc2217://127.0.0.1:4001", kNoDevice, c.code, &d);
        const std::string text = d.text;
        const std::string told = c.told;
        ASSERT_GE(text.size(), told.size());
        EXPECT_EQ(told, text.substr(text.size() - told.size()));
    }
}

// The question the open asks, and that the port checker asks of a mapped
// port, changes nothing: all four come back as the server has them.
TEST_F(NetworkConnection, TheServersCurrentSettingsAreAskedWithoutChangingThem) {
    ServerScript script;
    script.current[1] = 57600;
    script.current[2] = 7;
    script.current[3] = 3;
    script.current[4] = 2;
    const int32_t handle = OpenMapped(script);
    ASSERT_GT(handle, 0);
    ForgetSent();
    ComPortSettings current;
    memset(&current, 0, sizeof current);
    ASSERT_EQ(1, QueryServerSettings(handle, &current));
    EXPECT_EQ(57600u, current.baudRate);
    EXPECT_EQ(7, current.dataSize);
    EXPECT_EQ(3, current.parity);
    EXPECT_EQ(2, current.stopSize);
    ASSERT_EQ(4u, server_.settings.size());
    for (const ReceivedSetting &s : server_.settings)
        EXPECT_EQ(std::string(s.value.size(), '\0'), std::string(s.value.begin(), s.value.end()));
    EXPECT_EQ(0, QueryServerSettings(handle + 16, &current)); // no such port
}

// An open's negotiation (the option, then the question for the current
// baud rate with the line-state mask) shares one budget: a server slow to
// agree the option and then silent to the question is given up at the
// connect time-out, not one time-out later. A reconnect negotiates on the
// same terms.
TEST_F(NetworkConnection, TheWholeNegotiationKeepsToTheConnectTimeOut) {
    const struct {
        const char *what;
        uint32_t optionAnswerMs; // how long the option's answers take to arrive
        bool reconnecting;
    } cases[] = {
        {"open, the option agreed at once", 0, false},
        {"open, the option agreed after 300 ms", 300, false},
        {"reconnect, the option agreed after 300 ms", 300, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        CloseNetworkPorts();
        FakeLinkReset();
        Map("rfc2217://127.0.0.1:4001?connect_timeout_ms=400&read_timeout_ms=100&reconnect=1");
        ServerScript silent;
        silent.answerQuestions = false;
        CommIoParams io = {0, kSentinel, 1, kSentinel, kSentinel};
        if (c.reconnecting) {
            ASSERT_GT(OpenMapped(), 0);
            g_fakeLink.receiveError = kGracefulClose;
            io.handle = g_portContext.handle;
            ASSERT_EQ(-1, ReadComm32(&io)); // the drop, reported
            g_fakeLink.receiveError = 0;
        }
        g_fakeLink.msPerReceive = c.optionAnswerMs;
        const uint32_t start = WaitClockMs();
        if (c.reconnecting) {
            server_.Start(silent);
            EXPECT_EQ(-1, Write("?", &io));
            EXPECT_EQ(static_cast<int32_t>(kTimedOut), io.error);
            EXPECT_EQ(2, g_fakeLink.connects);
        } else {
            EXPECT_EQ(-1, OpenMapped(silent));
            EXPECT_EQ(kTimedOut, ThreadLastError());
        }
        EXPECT_LE(WaitClockMs() - start, 400u);
    }
}

// A handle names one open only: after far more than 65,536 opens of the
// same slot, the first handle still reaches nothing.
TEST_F(NetworkConnection, AStaleHandleNeverReachesALaterConnection) {
    Map("socket://127.0.0.1:4001");
    const int32_t first = kNetworkDevice.open("socket://127.0.0.1:4001", "\\\\.\\COM3");
    ASSERT_GT(first, 0);
    ASSERT_EQ(1, kNetworkDevice.close(first));
    for (int i = 0; i < 65536 + 10; ++i) {
        const int32_t h = kNetworkDevice.open("socket://127.0.0.1:4001", "\\\\.\\COM3");
        ASSERT_NE(first, h) << "open " << i;
        ASSERT_EQ(1, kNetworkDevice.close(h));
        if (i == 65535) {
            // The open whose serial a 16-bit count would share with the first.
            const int32_t wrapped = kNetworkDevice.open("socket://127.0.0.1:4001", "\\\\.\\COM3");
            ASSERT_GT(wrapped, 0);
            LineStatus status;
            EXPECT_EQ(0, kNetworkDevice.queryLineStatus(first, &status));
            EXPECT_EQ(1, kNetworkDevice.queryLineStatus(wrapped, &status));
            ASSERT_EQ(1, kNetworkDevice.close(wrapped));
        }
    }
}

// Every slot taken: a refused open, with a log entry that says why.
TEST_F(NetworkConnection, AFullTableOfNetworkPortsIsARefusedOpenThatIsLogged) {
    for (int i = 0; i < kMaxNetworkPorts; ++i)
        ASSERT_GT(kNetworkDevice.open("socket://127.0.0.1:4001", "\\\\.\\COM3"), 0);
    const int connects = g_fakeLink.connects;
    EXPECT_EQ(-1, OpenMapped());
    EXPECT_EQ(connects, g_fakeLink.connects);
    EXPECT_EQ(0, g_dialogRecorder.count);
    EXPECT_EQ("  OpenComm32 error = 0x4:4, all 4 network ports in use\r\n", ReadLogFile());
}

// A platform that will not bound the resending of unacknowledged data is
// told once, beside the first failure it explains; a port that never fails
// writes nothing.
TEST_F(NetworkConnection, ARefusedResendLimitIsLoggedOnceBesideTheFirstFailure) {
    g_fakeLink.retransmitRefusal = 10042;
    ASSERT_GT(OpenMapped(), 0);
    ASSERT_GT(OpenMapped(), 0);
    EXPECT_FALSE(LogFileExists());
    g_fakeLink.sendLimit = 0;
    g_fakeLink.sendError = kTimedOut;
    CommIoParams io = {0, kSentinel, 0, kSentinel, kSentinel};
    EXPECT_EQ(-1, Write("x", &io));
    EXPECT_EQ(-1, Write("y", &io));
    EXPECT_EQ("  OpenComm32 TCP_MAXRT error = 0x273a:10042, a write to a dead path waits out the system's "
              "retransmissions\r\n  WriteFile error = 0x274c:10060\r\n  WriteFile error = 0x274c:10060\r\n",
              ReadLogFile());
}

// A path that dies silently is the platform's to find, by the keep-alive
// probes or the resend limit; once it has, every call fails with its code,
// and a write sends nothing.
TEST_F(NetworkConnection, ADeadPathFoundByThePlatformFailsEveryCall) {
    Map("rfc2217://127.0.0.1:4001?read_timeout_ms=200");
    ASSERT_GT(OpenMapped(), 0);
    CommIoParams io = {g_portContext.handle, kSentinel, 4, kSentinel, kSentinel};
    EXPECT_EQ(0, ReadComm32(&io)); // silence: a read that waited out
    g_fakeLink.receiveError = kTimedOut;
    EXPECT_EQ(-1, ReadComm32(&io));
    EXPECT_EQ(static_cast<int32_t>(kTimedOut), io.error);
    CommErrorParams p = {1, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(0, GetCommError32(&p));
    EXPECT_EQ(static_cast<int32_t>(kTimedOut), p.errors);
    const uint32_t sent = g_fakeLink.fromClientCount;
    EXPECT_EQ(-1, Write("x", &io));
    EXPECT_EQ(static_cast<int32_t>(kTimedOut), io.error);
    EXPECT_EQ(sent, g_fakeLink.fromClientCount);
    EXPECT_EQ(0, SetState(9600, 0, 8, 1));
    EXPECT_EQ(kTimedOut, g_fakeDevice.lastError);
}

// With reconnect=1 the call that sees the drop fails; each later call that
// needs the server tries one connect, and once it succeeds the settings
// last confirmed go to the server again. Each drop and reconnect is logged.
TEST_F(NetworkConnection, WithReconnectADroppedPortIsReachedAgainWithoutANewOpen) {
    Map("rfc2217://127.0.0.1:4001?reconnect=1&read_timeout_ms=100");
    const int32_t handle = OpenMapped();
    ASSERT_GT(handle, 0);
    ASSERT_NE(0, SetState(19200, 0, 8, 1));
    server_.Send(ScriptedServer::Data("ok"));
    g_fakeLink.receiveError = kGracefulClose;
    CommIoParams io = {handle, kSentinel, 5, kSentinel, kSentinel};
    EXPECT_EQ(2, ReadComm32(&io)); // what came before the drop
    EXPECT_EQ(-1, ReadComm32(&io));
    EXPECT_EQ(static_cast<int32_t>(kGracefulClose), io.error);

    // The server is not back yet.
    g_fakeLink.receiveError = 0;
    g_fakeLink.connectError = kRefused;
    EXPECT_EQ(-1, Write("?", &io));
    EXPECT_EQ(static_cast<int32_t>(kRefused), io.error);
    EXPECT_EQ(2, g_fakeLink.connects);

    g_fakeLink.connectError = 0;
    ServerScript script;
    server_.Start(script);
    ForgetSent();
    EXPECT_EQ(1, Write("?", &io));
    EXPECT_EQ(3, g_fakeLink.connects);
    EXPECT_EQ(handle, g_portContext.handle);
    EXPECT_EQ("?", server_.data);
    ASSERT_GE(server_.settings.size(), 4u);
    const ReceivedSetting &baud = server_.settings[server_.settings.size() - 4];
    EXPECT_EQ(1, baud.command);
    EXPECT_EQ((std::vector<uint8_t>{0, 0, 0x4b, 0}), baud.value);
    const std::string log = ReadLogFile();
    EXPECT_NE(std::string::npos, log.find("  Network port dropped, error = 0x4ca:1226: rfc2217://127.0.0.1:4001"))
        << log;
    EXPECT_NE(std::string::npos, log.find("  Network port reconnected: rfc2217://127.0.0.1:4001")) << log;
}

// The read that takes the last bytes from before a drop succeeds; the call
// after it, whichever it is, is the one that sees the drop: it fails and
// logs it, and only the call after that connects again. None reconnects
// without the drop told.
TEST_F(NetworkConnection, WithReconnectTheCallAfterTheLastBytesFailsAndLogsTheDrop) {
    const struct {
        const char *what;
        int32_t (*call)(); // the failure's code, 0 when the call succeeded
    } cases[] = {
        {"WriteComm32",
         [] {
             CommIoParams io = {0, kSentinel, 0, kSentinel, kSentinel};
             return Write("?", &io) == -1 ? io.error : 0;
         }},
        {"ReadComm32",
         [] {
             CommIoParams io = {g_portContext.handle, kSentinel, 1, kSentinel, kSentinel};
             return ReadComm32(&io) == -1 ? io.error : 0;
         }},
        {"GetCommError32",
         [] {
             CommErrorParams p = {1, kSentinel, kSentinel, kSentinel};
             return GetCommError32(&p) == 0 ? p.errors : 0;
         }},
        {"SetCommState32",
         [] { return SetState(9600, 0, 8, 1) == 0 ? static_cast<int32_t>(g_fakeDevice.lastError) : 0; }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        CloseNetworkPorts();
        FakeLinkReset();
        Map("rfc2217://127.0.0.1:4001?reconnect=1&read_timeout_ms=100");
        ASSERT_GT(OpenMapped(), 0);
        server_.Send(ScriptedServer::Data("ok"));
        g_fakeLink.receiveError = kGracefulClose;
        CommIoParams io = {g_portContext.handle, kSentinel, 5, kSentinel, kSentinel};
        ASSERT_EQ(2, ReadComm32(&io));
        // The server is back at once, so a reconnect would succeed.
        g_fakeLink.receiveError = 0;
        ForgetSent();
        const std::string logBefore = ReadLogFile();
        EXPECT_EQ(static_cast<int32_t>(kGracefulClose), c.call());
        EXPECT_EQ(1, g_fakeLink.connects);
        EXPECT_EQ("", server_.data);
        const std::string log = ReadLogFile();
        ASSERT_EQ(0u, log.find(logBefore));
        const std::string added = log.substr(logBefore.size());
        EXPECT_NE(std::string::npos, added.find("  Network port dropped, error = 0x4ca:1226: rfc2217://127.0.0.1:4001"))
            << added;
        EXPECT_EQ(std::string::npos, added.find("reconnected")) << added;
        EXPECT_EQ(0, c.call());
        EXPECT_EQ(2, g_fakeLink.connects);
    }
}

// A setting the server does not confirm is no drop: nothing is logged and
// the next drop is still the one that fails its call.
TEST_F(NetworkConnection, WithReconnectAnUnconfirmedSettingIsNoDrop) {
    Map("rfc2217://127.0.0.1:4001?reconnect=1&connect_timeout_ms=300");
    ServerScript script;
    script.confirmSettings = false;
    ASSERT_GT(OpenMapped(script), 0);
    EXPECT_EQ(0, SetState(19200, 0, 8, 1));
    EXPECT_FALSE(LogFileExists());
    g_fakeLink.receiveError = kGracefulClose;
    CommIoParams io = {g_portContext.handle, kSentinel, 1, kSentinel, kSentinel};
    EXPECT_EQ(-1, ReadComm32(&io));
    EXPECT_EQ(1, g_fakeLink.connects);
}

// Without the option a drop stays: no connect is tried again.
TEST_F(NetworkConnection, WithoutReconnectADroppedPortStaysFailed) {
    ASSERT_GT(OpenMapped(), 0);
    g_fakeLink.receiveError = kGracefulClose;
    CommIoParams io = {g_portContext.handle, kSentinel, 1, kSentinel, kSentinel};
    EXPECT_EQ(-1, ReadComm32(&io));
    g_fakeLink.receiveError = 0;
    EXPECT_EQ(-1, Write("?", &io));
    EXPECT_EQ(-1, ReadComm32(&io));
    EXPECT_EQ(1, g_fakeLink.connects);
}

// A subnegotiation one byte over the bound is dropped whole, and the
// decoder is back in step for the next confirmation and line-state report.
TEST_F(NetworkConnection, ASubnegotiationOverTheBoundIsDroppedAndTheNextIsRead) {
    Map("rfc2217://127.0.0.1:4001?connect_timeout_ms=300");
    ASSERT_GT(OpenMapped(), 0);
    // Option, code and 15 value bytes: 17.
    server_.Send(ScriptedServer::Subnegotiation(106, std::string(15, '\x1e')) + ScriptedServer::Data("a") +
                 ScriptedServer::Subnegotiation(106, "\x10"));
    CommErrorParams p = {1, kSentinel, kSentinel, kSentinel};
    EXPECT_NE(0, GetCommError32(&p));
    EXPECT_EQ(0x10, p.errors);
    EXPECT_EQ(1, p.inQueue);
    server_.Send(ScriptedServer::Subnegotiation(101, std::string(15, '\x01')));
    EXPECT_NE(0, SetState(9600, 0, 8, 1));
}

} // namespace
