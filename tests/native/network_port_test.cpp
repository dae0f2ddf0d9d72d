// A COM number mapped to a network port, through the eight calls: the port
// logic against the network device, the fake link and a scripted server.
// Every call must give what it gives on a local port: results, slots,
// dialogs, log entries, the write-report limit.
#include "support/network_port_test.h"

#include "network/network_connection.h"
#include "network/network_description.h"
#include "network/socket_link_fake.h"
#include "oracles/log_entries.h"
#include "settings/settings_file_fake.h"

#include <string.h>

#include <algorithm>

#include <string>

TEST_F(NetworkPort, MappedNumberConnectsNegotiatesAndHandsOutAHandleNoKernelHandleCanBe) {
    const int32_t handle = OpenMapped();
    ASSERT_GT(handle, 0);
    EXPECT_EQ(3, handle & 3);
    EXPECT_EQ(handle, g_portContext.handle);
    EXPECT_EQ(kMappedPort, g_portContext.portNumber);
    EXPECT_EQ(0, FakeDeviceCalls(kFakeOpen)); // the machine's COM3 is not touched
    EXPECT_STREQ("127.0.0.1", g_fakeLink.host);
    EXPECT_EQ(4001, g_fakeLink.port);
    EXPECT_EQ(3000u, g_fakeLink.options.connectTimeoutMs);
    EXPECT_EQ(0, g_dialogRecorder.count);
    EXPECT_EQ(0u, g_fakeDevice.lastError);

    bool willComPort = false;
    for (const ReceivedOption &o : server_.options) willComPort |= o.command == 251 && o.option == 44;
    EXPECT_TRUE(willComPort);
    // The current baud rate asked, which only a server answers, and line
    // errors asked for, so that the server reports them.
    ASSERT_EQ(2u, server_.settings.size());
    EXPECT_EQ(1, server_.settings[0].command);
    EXPECT_EQ(std::vector<uint8_t>(4, 0), server_.settings[0].value);
    EXPECT_EQ(10, server_.settings[1].command);
    EXPECT_EQ(std::vector<uint8_t>{0x1e}, server_.settings[1].value);

    NetworkPortState state;
    ASSERT_TRUE(DescribeNetworkPort(handle, &state));
    EXPECT_STREQ("rfc2217://127.0.0.1:4001", state.url);
    EXPECT_TRUE(state.comPortAccepted);
    EXPECT_FALSE(DescribeNetworkPort(handle + 4, &state));
}

TEST_F(NetworkPort, NumbersTheMapDoesNotNameOpenTheLocalPortAsBefore) {
    OpenCommParams p = {kLocalPort, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(100, OpenComm32(&p));
    EXPECT_STREQ("\\\\.\\COM4", g_fakeDevice.openedName);
    EXPECT_EQ(0, g_fakeLink.connects);
    FakeSettingsClear(); // no file at all
    EXPECT_EQ(101, OpenComm32(&p));
    EXPECT_EQ(0, g_fakeLink.connects);
}

// Every way a network open fails is a refused open: -1, nothing shown; an
// entry that is no URL says why in the log.
TEST_F(NetworkPort, UnreachableRefusingOrSilentServersAndBadEntriesAreRefusedOpens) {
    const struct {
        const char *what;
        const char *url;
        uint32_t connectError;
        bool accept;
        bool answer;
        int connects;
        const char *refusal; // the log's reason, nullptr for none
    } cases[] = {
        {"unreachable", "rfc2217://127.0.0.1:4001", 10061, true, true, 1, nullptr},
        {"option refused", "rfc2217://127.0.0.1:4001", 0, false, true, 1, nullptr},
        {"no answer", "rfc2217://127.0.0.1:4001?connect_timeout_ms=700", 0, true, false, 1, nullptr},
        {"entry with a typo", "rfc2217://127.0.0.1:4001?timeout=1", 0, true, true, 0,
         "an unknown option (connect_timeout_ms, read_timeout_ms, write_timeout_ms, keepalive_ms and reconnect are "
         "known)"},
        {"unknown scheme", "telnet://127.0.0.1:23", 0, true, true, 0,
         "an unknown scheme (rfc2217://, socket://, loop://, replay:// and usb:// are known)"},
        // A digit above an option's maximum is no value of it, however short.
        {"reconnect past 1", "rfc2217://127.0.0.1:4001?reconnect=5", 0, true, true, 0, "reconnect is not 0 or 1"},
        {"keep-alive past an hour", "socket://127.0.0.1:4001?keepalive_ms=3600001", 0, true, true, 0,
         "keepalive_ms is not a whole number of milliseconds from 0 to 3600000"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        FakeLinkReset();
        Map(c.url);
        g_fakeLink.connectError = c.connectError;
        ServerScript script;
        script.acceptComPort = c.accept;
        script.answerOptions = c.answer;
        EXPECT_EQ(-1, OpenMapped(script));
        EXPECT_EQ(-1, g_portContext.handle);
        EXPECT_EQ(kMappedPort, g_portContext.portNumber);
        EXPECT_EQ(c.connects, g_fakeLink.connects);
        EXPECT_FALSE(g_fakeLink.open);
        EXPECT_EQ(0, FakeDeviceCalls(kFakeOpen)); // never the local port instead
        EXPECT_EQ(0, g_dialogRecorder.count);
        EXPECT_EQ(c.refusal == nullptr
                      ? ""
                      : oracle::SettingNotice(kFakeSettingsPath, 2, "[Ports] COM3", c.url,
                                              std::string("does not parse: ") + c.refusal, oracle::RefusedOpen("COM3")),
                  ReadLogFile());
        remove(oracle::kLogFile);
        if (!c.answer) {
            EXPECT_EQ(700u, g_fakeLink.waitedMs);
        }
    }
}

TEST_F(NetworkPort, EachSettingIsSentInTheOptionsCodingAndConfirmed) {
    const struct {
        int32_t baud, parity, data, stop;
        std::vector<uint8_t> baudValue;
        uint8_t parityValue, stopValue;
    } cases[] = {
        {9600, 0, 8, 1, {0, 0, 0x25, 0x80}, 1, 1},        {115200, 'e', 7, 2, {0, 1, 0xc2, 0}, 3, 2},
        {300, 'o', 5, 1, {0, 0, 1, 0x2c}, 2, 1},          {1200, 3, 6, 1, {0, 0, 4, 0xb0}, 4, 1},
        {16777215, 4, 8, 1, {0, 0xff, 0xff, 0xff}, 5, 1}, // 255s inside a subnegotiation
    };
    ASSERT_GT(OpenMapped(), 0);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.baud);
        ForgetSent();
        EXPECT_NE(0, SetState(c.baud, c.parity, c.data, c.stop, c.parityValue - 1));
        ASSERT_EQ(4u, server_.settings.size());
        EXPECT_EQ(1, server_.settings[0].command);
        EXPECT_EQ(c.baudValue, server_.settings[0].value);
        EXPECT_EQ(2, server_.settings[1].command);
        EXPECT_EQ(std::vector<uint8_t>{static_cast<uint8_t>(c.data)}, server_.settings[1].value);
        EXPECT_EQ(3, server_.settings[2].command);
        EXPECT_EQ(std::vector<uint8_t>{c.parityValue}, server_.settings[2].value);
        EXPECT_EQ(4, server_.settings[3].command);
        EXPECT_EQ(std::vector<uint8_t>{c.stopValue}, server_.settings[3].value);
        EXPECT_EQ(1, FakeDeviceCalls(kFakeParseMode)); // still the platform's parse
        EXPECT_EQ(0, FakeDeviceCalls(kFakeApplySettings));
        EXPECT_EQ(0u, g_fakeDevice.lastError);
        g_fakeDevice.opCount[kFakeParseMode] = 0;
    }
    NetworkPortState state;
    ASSERT_TRUE(DescribeNetworkPort(g_portContext.handle, &state));
    EXPECT_TRUE(state.settingsConfirmed);
    EXPECT_EQ(16777215u, state.confirmed.baudRate);
    EXPECT_FALSE(LogFileExists());
    EXPECT_EQ(0, g_dialogRecorder.count);
}

TEST_F(NetworkPort, SettingsTheServerDidNotConfirmAsAskedReturnZero) {
    const struct {
        const char *what;
        bool confirm;
        int overridden; // setting code answered with another value
        const char *map;
    } cases[] = {
        {"server silent", false, 0, "rfc2217://127.0.0.1:4001?connect_timeout_ms=500"},
        {"other baud rate", true, 1, "rfc2217://127.0.0.1:4001"},
        {"other parity", true, 3, "rfc2217://127.0.0.1:4001"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        CloseNetworkPorts();
        FakeLinkReset();
        Map(c.map);
        ServerScript script;
        script.confirmSettings = c.confirm;
        if (c.overridden != 0) script.confirmOverride[c.overridden] = 2;
        ASSERT_GT(OpenMapped(script), 0);
        EXPECT_EQ(0, SetState(19200, 0, 8, 1));
        EXPECT_NE(0u, g_fakeDevice.lastError);
        EXPECT_FALSE(LogFileExists()); // as on a local port: only a rejected mode string is logged
        EXPECT_EQ(0, g_dialogRecorder.count);
        if (!c.confirm) {
            EXPECT_EQ(500u, g_fakeLink.waitedMs);
        }
    }
}

// The data buffer holds 4096 bytes; confirmations queued behind more data
// than that are out of reach until the application reads. The call fails
// at once rather than spinning out the time-out, and the data is all kept.
TEST_F(NetworkPort, SettingsBehindAFullDataBufferFailAtOnceAndKeepTheData) {
    ASSERT_GT(OpenMapped(), 0);
    const std::string flood(5000, 'd');
    server_.Send(ScriptedServer::Data(flood));
    const uint32_t waited = g_fakeLink.waitedMs;
    EXPECT_EQ(0, SetState(9600, 0, 8, 1));
    EXPECT_EQ(waited, g_fakeLink.waitedMs);
    EXPECT_EQ(10060u, g_fakeDevice.lastError);
    std::string received;
    CommIoParams read = {g_portContext.handle, kSentinel, 1024, kSentinel, kSentinel};
    while (received.size() < flood.size()) {
        read.count = static_cast<int32_t>(std::min<size_t>(1024, flood.size() - received.size()));
        ASSERT_EQ(read.count, ReadComm32(&read));
        received.append(reinterpret_cast<char *>(g_portContext.readBuffer), static_cast<size_t>(read.count));
    }
    EXPECT_EQ(flood, received);
}

TEST_F(NetworkPort, RejectedModeStringIsLoggedAndNothingIsSent) {
    ASSERT_GT(OpenMapped(), 0);
    ForgetSent();
    FakeDevicePush(kFakeParseMode, FakeFail(87));
    EXPECT_EQ(0, SetState(9600, 0, 8, 1));
    EXPECT_EQ("  SetCommState32 Bad! error = 0x57:87\r\n", ReadLogFile());
    EXPECT_TRUE(server_.settings.empty());
}

TEST_F(NetworkPort, SocketPortsKeepTheirSettingsOnTheServer) {
    Map("socket://127.0.0.1:4002");
    ASSERT_GT(OpenMapped(), 0);
    EXPECT_EQ(0u, g_fakeLink.fromClientCount); // no Telnet on a raw socket
    EXPECT_NE(0, SetState(115200, 'e', 7, 1, 2));
    EXPECT_EQ(0u, g_fakeLink.fromClientCount);
    // Bytes cross as they are, 255 included.
    CommIoParams io = {0, kSentinel, 0, kSentinel, kSentinel};
    EXPECT_EQ(3, Write("a\xff"
                       "b",
                       &io));
    EXPECT_EQ(std::string("a\xff"
                          "b"),
              std::string(reinterpret_cast<char *>(g_fakeLink.fromClient), 3));
    server_.Send("\xff\xff");
    CommIoParams read = {g_portContext.handle, kSentinel, 2, kSentinel, kSentinel};
    EXPECT_EQ(2, ReadComm32(&read));
    EXPECT_EQ(std::string("\xff\xff"), std::string(reinterpret_cast<char *>(g_portContext.readBuffer), 2));
}

// Every nonzero byte, 255 among them, so a staged string carries them all.
std::string FullBuffer() {
    std::string bytes(SEVRINPORT_BUFFER_SIZE, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(255 - i % 255);
    return bytes;
}

TEST_F(NetworkPort, Byte255IsEscapedOnTheWayOutAndUnescapedOnTheWayIn) {
    const int32_t handle = OpenMapped();
    ASSERT_GT(handle, 0);
    for (uint32_t chunk : {0u, 1u, 7u}) { // the network may cut anywhere
        SCOPED_TRACE(chunk);
        g_fakeLink.chunk = chunk;
        ForgetSent();
        const std::string bytes = FullBuffer();
        CommIoParams io = {kSentinel, kSentinel, 0, kSentinel, kSentinel};
        const uint32_t before = g_fakeLink.fromClientCount;
        EXPECT_EQ(1024, Write(bytes, &io));
        EXPECT_EQ(1024, io.transferred);
        EXPECT_EQ(kSentinel, io.error);
        EXPECT_EQ(bytes, server_.data);
        EXPECT_EQ(1024u + 5u, g_fakeLink.fromClientCount - before); // five 255s, each doubled

        // Data, a modem-state notification and more data, all in one stream.
        server_.Send(ScriptedServer::Data(bytes.substr(0, 500)) + ScriptedServer::Subnegotiation(107, "\x30") +
                     ScriptedServer::Data(bytes.substr(500)));
        CommIoParams read = {handle, kSentinel, 1024, kSentinel, kSentinel};
        EXPECT_EQ(1024, ReadComm32(&read));
        EXPECT_EQ(bytes, std::string(reinterpret_cast<char *>(g_portContext.readBuffer), 1024));
        char three[3];
        ReadBuff32(three);
        EXPECT_EQ(std::string("\xff\xfe\xfd"), std::string(three, 3));
    }
    EXPECT_EQ(0, g_dialogRecorder.count);
}

TEST_F(NetworkPort, LineStateErrorsArriveAsLineErrorBitsAndQueuedBytesAsTheInputQueue) {
    ASSERT_GT(OpenMapped(), 0);
    // Data ready (0x01) and the transmitter bits (0x60) are no errors.
    server_.Send(ScriptedServer::Data("abcd") + ScriptedServer::Subnegotiation(106, "\x7f"));
    CommErrorParams p = {7, kSentinel, kSentinel, kSentinel};
    EXPECT_NE(0, GetCommError32(&p));
    EXPECT_EQ(0x1e, p.errors); // CE_OVERRUN | CE_RXPARITY | CE_FRAME | CE_BREAK
    EXPECT_EQ(4, p.inQueue);
    CommIoParams read = {g_portContext.handle, kSentinel, 3, kSentinel, kSentinel};
    EXPECT_EQ(3, ReadComm32(&read));
    server_.Send(ScriptedServer::Subnegotiation(106, "\x10"));
    EXPECT_NE(0, GetCommError32(&p));
    EXPECT_EQ(0x10, p.errors);
    EXPECT_EQ(1, p.inQueue);
    EXPECT_NE(0, GetCommError32(&p)); // cleared by the query
    EXPECT_EQ(0, p.errors);
    EXPECT_FALSE(LogFileExists());
}

TEST_F(NetworkPort, ReadWaitsForItsCountOrTheMapsReadTimeout) {
    Map("rfc2217://127.0.0.1:4001?read_timeout_ms=250");
    ASSERT_GT(OpenMapped(), 0);
    server_.Send(ScriptedServer::Data("xyz"));
    CommIoParams read = {g_portContext.handle, kSentinel, 10, kSentinel, kSentinel};
    const uint32_t waited = g_fakeLink.waitedMs;
    EXPECT_EQ(3, ReadComm32(&read));
    EXPECT_EQ(250u, g_fakeLink.waitedMs - waited);
    EXPECT_EQ(3, read.transferred);
    EXPECT_EQ(kSentinel, read.error);
    EXPECT_EQ(0, ReadComm32(&read)); // nothing came: a time-out, not a failure
    EXPECT_EQ(0, g_dialogRecorder.count);
}

// Oversized and truncated replies are read as nothing: a truncated
// confirmation confirms nothing, the data around them is intact.
TEST_F(NetworkPort, OversizedAndTruncatedSubnegotiationsChangeNothing) {
    Map("rfc2217://127.0.0.1:4001?connect_timeout_ms=300");
    ServerScript script;
    script.confirmSettings = false;
    ASSERT_GT(OpenMapped(script), 0);
    server_.Send(ScriptedServer::Data("a") + ScriptedServer::Subnegotiation(106, std::string(5000, '\x1e')) +
                 ScriptedServer::Data("b") + ScriptedServer::Subnegotiation(101, "\x00\x25") +
                 ScriptedServer::Subnegotiation(102, "") + ScriptedServer::Subnegotiation(103, "\x01\x01") +
                 ScriptedServer::Subnegotiation(104, "\x01") + ScriptedServer::Data("c"));
    EXPECT_EQ(0, SetState(9600, 0, 8, 1));
    CommErrorParams p = {0, 0, 0, 0};
    EXPECT_NE(0, GetCommError32(&p));
    EXPECT_EQ(0, p.errors);
    EXPECT_EQ(3, p.inQueue);
    CommIoParams read = {g_portContext.handle, kSentinel, 3, kSentinel, kSentinel};
    EXPECT_EQ(3, ReadComm32(&read));
    EXPECT_EQ(std::string("abc"), std::string(reinterpret_cast<char *>(g_portContext.readBuffer)));
}

TEST_F(NetworkPort, DropMidWriteTakesTheWriteFailurePathWithTheSocketsCode) {
    ASSERT_GT(OpenMapped(), 0);
    g_fakeLink.sendLimit = 100;
    g_fakeLink.sendError = kReset;
    CommIoParams io = {0, kSentinel, 0, kSentinel, kSentinel};
    EXPECT_EQ(-1, Write(std::string(300, 'w'), &io));
    EXPECT_EQ(100, io.transferred);
    EXPECT_EQ(10054, io.error);
    ASSERT_EQ(1, g_dialogRecorder.count);
    EXPECT_STREQ("Write Error", g_dialogRecorder.dialogs[0].body);
    EXPECT_STREQ("Write 300 bytes", g_dialogRecorder.dialogs[0].title);
    EXPECT_EQ("  WriteFile error = 0x2746:10054\r\n", ReadLogFile());
    // The connection stays failed; the report limit is the same as on a local port.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(-1, Write("again", &io));
    EXPECT_EQ(3, g_dialogRecorder.count);
    EXPECT_EQ(0, io.transferred);
}

// Bytes that came before a drop are data like any other: counted, and read
// with success; the failure is for the first call that finds none left.
TEST_F(NetworkPort, DropMidReadHandsOutWhatCameThenTheReadAndLineFailurePaths) {
    ASSERT_GT(OpenMapped(), 0);
    server_.Send(ScriptedServer::Data("hi"));
    g_fakeLink.receiveError = kReset;
    CommErrorParams p = {9, kSentinel, kSentinel, kSentinel};
    EXPECT_NE(0, GetCommError32(&p));
    EXPECT_EQ(2, p.inQueue);
    EXPECT_EQ(0, p.errors);
    CommIoParams read = {g_portContext.handle, kSentinel, 5, kSentinel, kSentinel};
    EXPECT_EQ(2, ReadComm32(&read));
    EXPECT_EQ(std::string("hi"), std::string(reinterpret_cast<char *>(g_portContext.readBuffer), 2));
    EXPECT_EQ(0, g_dialogRecorder.count);

    EXPECT_EQ(-1, ReadComm32(&read));
    EXPECT_EQ(0, read.transferred);
    EXPECT_EQ(10054, read.error);
    ASSERT_EQ(1, g_dialogRecorder.count);
    EXPECT_STREQ("Read Error", g_dialogRecorder.dialogs[0].body);
    EXPECT_STREQ("Read 5 bytes", g_dialogRecorder.dialogs[0].title);
    EXPECT_FALSE(LogFileExists()); // reads are not logged

    p = {9, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(0, GetCommError32(&p));
    EXPECT_EQ(10054, p.errors);
    EXPECT_EQ(0, p.ok);
    EXPECT_EQ(0, p.inQueue);
    const std::string entry =
        "  GetCommError error = 0x2746:10054; ID=9:" + std::to_string(g_portContext.handle) + "\n";
    EXPECT_EQ(std::string(entry.begin(), entry.end() - 1) + "\r\n", ReadLogFile());
    ASSERT_EQ(2, g_dialogRecorder.count);
    EXPECT_EQ(entry, g_dialogRecorder.dialogs[1].title);
}

// The sockets library leaves codes of its own behind (a select that waited
// out, a receive that would block): none may reach the caller's last error,
// which the port logic judges every call by.
TEST_F(NetworkPort, TheSocketsOwnLastErrorNeverReachesTheCaller) {
    g_fakeLink.lastErrorLeft = 10035; // WSAEWOULDBLOCK
    const int32_t handle = OpenMapped();
    ASSERT_GT(handle, 0);
    EXPECT_EQ(0u, g_fakeDevice.lastError);
    EXPECT_EQ(1, SetState(9600, 'n', 8, 1));
    EXPECT_EQ(0u, g_fakeDevice.lastError);
    CommIoParams io = {handle, kSentinel, 0, kSentinel, kSentinel};
    EXPECT_EQ(3, Write("xyz", &io));
    server_.Send(ScriptedServer::Data("abc"));
    CommErrorParams line = {0, kSentinel, kSentinel, kSentinel};
    EXPECT_NE(0, GetCommError32(&line));
    EXPECT_EQ(3, line.inQueue);
    EXPECT_EQ(0u, g_fakeDevice.lastError);
    // Three bytes already in, three still to receive.
    server_.Send(ScriptedServer::Data("def"));
    CommIoParams read = {handle, kSentinel, 6, kSentinel, kSentinel};
    EXPECT_EQ(6, ReadComm32(&read));
    EXPECT_EQ(0u, g_fakeDevice.lastError);
    EXPECT_EQ(0, g_dialogRecorder.count);
    // A failure leaves its own code, not the one the sockets left.
    g_fakeLink.receiveError = kReset;
    EXPECT_EQ(-1, ReadComm32(&read));
    EXPECT_EQ(10054, read.error);
    CloseCommParams close = {handle};
    EXPECT_NE(0, CloseComm32(&close));
    EXPECT_EQ(0u, g_fakeDevice.lastError);
}

TEST_F(NetworkPort, CloseEndsTheConnectionAndOpensSwitchBetweenTheTwoKinds) {
    const int32_t network = OpenMapped();
    ASSERT_GT(network, 0);
    // A local open closes the network port first, and the other way round.
    OpenCommParams local = {kLocalPort, 0, 0, 0};
    EXPECT_EQ(100, OpenComm32(&local));
    EXPECT_EQ(1, g_fakeLink.closes);
    EXPECT_EQ(0, FakeDeviceCalls(kFakeClose));
    const int32_t again = OpenMapped();
    ASSERT_GT(again, 0);
    EXPECT_NE(network, again); // a stale handle never names the new connection
    EXPECT_EQ(1, FakeDeviceCalls(kFakeClose));

    CloseCommParams close = {again};
    EXPECT_NE(0, CloseComm32(&close));
    EXPECT_EQ(2, g_fakeLink.closes);
    EXPECT_EQ(-1, g_portContext.handle);
    // Closed once is closed: the second close fails as a bad handle does.
    EXPECT_EQ(0, CloseComm32(&close));
    ASSERT_EQ(1, g_dialogRecorder.count);
    EXPECT_STREQ("Close Error", g_dialogRecorder.dialogs[0].body);
    EXPECT_EQ("Close COM" + std::to_string(again), g_dialogRecorder.dialogs[0].title);
    EXPECT_EQ(1, FakeDeviceCalls(kFakeClose)); // never handed to the platform
}
