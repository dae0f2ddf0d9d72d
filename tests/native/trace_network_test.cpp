// The trace on a network port of the port map: under the open, the URL it
// reached for (and whether the server took the COM-PORT option); under
// SetCommState32, what the server confirmed, or that a socket port sends
// nothing. A local port's lines are trace_format_test.cpp's, unchanged.
#include "support/scripted_server.h"
#include "support/trace_test.h"

#include "network/network_connection.h"
#include "network/network_device.h"
#include "network/socket_link_fake.h"

#include <stdio.h>

#include <vector>

namespace {

const int32_t kMappedPort = 3;

class TraceNetwork : public TraceTest {
protected:
    void SetUp() override {
        TraceTest::SetUp();
        FakeLinkReset();
        CloseNetworkPorts();
    }
    void TearDown() override {
        CloseNetworkPorts();
        FakeLinkReset();
        TraceTest::TearDown();
    }

    // Each case starts from a library as at load, no network port, a fresh
    // link double and no trace yet, so no case sees another's lines.
    void StartCaseAfresh() {
        TraceStop();
        FakeTraceOutputReset();
        remove(tracePath());
        ResetLibraryState();
        CloseNetworkPorts();
        FakeLinkReset();
    }

    // The lines under the first call line of `name` in the trace (its begun
    // line has none).
    std::vector<std::string> LinesUnder(const std::string &name) const {
        std::vector<std::string> under;
        const std::string all = CallLines();
        bool inCall = false;
        for (std::string::size_type from = 0, end; (end = all.find("\r\n", from)) != std::string::npos;
             from = end + 2) {
            const std::string line = all.substr(from, end - from);
            const bool callLine = line.compare(0, 4, "    ") != 0;
            if (callLine && inCall) break;
            if (inCall) under.push_back(line);
            if (callLine && line.find(" " + name + " ") != std::string::npos &&
                line.find(" " + name + " begun ") == std::string::npos)
                inCall = true;
        }
        return under;
    }

    ScriptedServer server_;
};

struct NetworkTraceCase {
    const char *what;
    std::string url;
    uint32_t connectError;
    uint32_t parityOverride; // the server confirms this parity instead (0: as asked)
    std::vector<std::string> underOpen;
    std::vector<std::string> underSetCommState;
};

static std::vector<std::string> NetworkLines(const std::vector<std::string> &lines) {
    std::vector<std::string> kept;
    for (const std::string &line : lines)
        if (line.compare(0, 15, "    network    ") == 0 || line.compare(0, 15, "    mapped     ") == 0)
            kept.push_back(line);
    return kept;
}

TEST_F(TraceNetwork, OpenShowsTheUrlAndSetCommStateWhatTheServerConfirmed) {
    // An entry escaped byte for byte, four times its length, still shows
    // whole (255 bytes: as long as the settings double keeps).
    const std::string unprintable(255, '\x01');
    std::string escaped;
    for (size_t i = 0; i < unprintable.size(); ++i) escaped += "\\x01";
    const NetworkTraceCase cases[] = {
        {"rfc2217, all confirmed",
         "rfc2217://127.0.0.1:4001",
         0,
         0,
         {"    network    \"rfc2217://127.0.0.1:4001\", COM-PORT option accepted"},
         {"    network    19200 7E2 confirmed by the server"}},
        {"rfc2217, parity not as asked",
         "rfc2217://127.0.0.1:4001?read_timeout_ms=50",
         0,
         2,
         {"    network    \"rfc2217://127.0.0.1:4001?read_timeout_ms=50\", COM-PORT option accepted"},
         {"    network    not all confirmed; the server last confirmed 19200 7O2"}},
        {"socket",
         "socket://127.0.0.1:4002",
         0,
         0,
         {"    network    \"socket://127.0.0.1:4002\""},
         {"    network    socket port: the server keeps its own settings, nothing sent"}},
        {"unreachable",
         "rfc2217://127.0.0.1:4001",
         10061,
         0,
         {"    network    \"rfc2217://127.0.0.1:4001\", not connected"},
         {}},
        {"an entry that is no URL", unprintable, 0, 0, {"    mapped     \"" + escaped + "\", not opened"}, {}},
    };
    for (const NetworkTraceCase &c : cases) {
        SCOPED_TRACE(c.what);
        StartCaseAfresh();
        FakeSettingSet("Ports", "COM3", c.url.c_str());
        g_fakeLink.connectError = c.connectError;
        ServerScript script;
        script.confirmOverride[3] = c.parityOverride;
        server_.Start(script);
        StartTrace(tracePath());

        OpenCommParams open = {kMappedPort, kSentinel, kSentinel, kSentinel};
        OpenComm32(&open);
        g_fakeDevice.parsed.baudRate = 19200;
        g_fakeDevice.parsed.parity = 2;
        g_fakeDevice.parsed.byteSize = 7;
        g_fakeDevice.parsed.stopBits = 2;
        CommStateParams state = {19200, 'e', 7, 2, kSentinel};
        SetCommState32(&state);

        // An entry that does not parse also has its settings entry logged
        // under the open; only the device's lines are this test's.
        EXPECT_EQ(c.underOpen, NetworkLines(LinesUnder("OpenComm32"))) << CallLines();
        EXPECT_EQ(c.underSetCommState, NetworkLines(LinesUnder("SetCommState32"))) << CallLines();
    }
}

// Why a refused open was refused reaches the trace from the open itself:
// a peer that sends the library's own requests back, or every network port
// in use, each told under that open.
TEST_F(TraceNetwork, ARefusedOpenTellsWhyItWasRefused) {
    const struct {
        const char *what;
        bool echo;
        int busy; // network ports opened first, each by a number of its own
        const char *underOpen;
    } cases[] = {
        {"a raw port given rfc2217://", true, 0,
         "    network    \"rfc2217://127.0.0.1:4001\", not connected: the peer sends back what it is sent, a raw "
         "TCP port given an rfc2217:// URL"},
        {"every port in use", false, kMaxNetworkPorts,
         "    network    \"rfc2217://127.0.0.1:4001\", not connected: every network port is in use"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StartCaseAfresh();
        ServerScript script;
        script.echo = c.echo;
        server_.Start(script);
        for (int i = 0; i < c.busy; ++i) ASSERT_GT(kNetworkDevice.open("socket://127.0.0.1:4002", "\\\\.\\COM9"), 0);
        FakeSettingSet("Ports", "COM3", "rfc2217://127.0.0.1:4001");
        StartTrace(tracePath());
        OpenCommParams open = {kMappedPort, kSentinel, kSentinel, kSentinel};
        EXPECT_EQ(-1, OpenComm32(&open));
        EXPECT_EQ(std::vector<std::string>{c.underOpen}, NetworkLines(LinesUnder("OpenComm32"))) << CallLines();
    }
}

} // namespace

namespace {

// A line query asks a network port's server and can wait for it, so it says
// first that it has begun; a local port's driver answers at once.
TEST_F(TraceNetwork, ALineQuerySaysItHasBegunOnlyWhereItCanWait) {
    const struct {
        const char *what;
        int32_t port;
        bool begun;
    } cases[] = {{"network port", kMappedPort, true}, {"local port", 1, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        StartCaseAfresh();
        FakeSettingSet("Ports", "COM3", "socket://127.0.0.1:4002");
        server_.Start(ServerScript());
        StartTrace(tracePath());
        OpenCommParams open = {c.port, kSentinel, kSentinel, kSentinel};
        ASSERT_GT(OpenComm32(&open), 0);
        CommErrorParams query = {42, kSentinel, kSentinel, kSentinel};
        GetCommError32(&query);
        const std::string lines = CallLines();
        const std::string::size_type begun =
            lines.find(" GetCommError32 begun {id=42 inQueue=1515870810 errors=1515870810 ok=1515870810}\r\n");
        EXPECT_EQ(c.begun, begun != std::string::npos) << lines;
        if (c.begun) {
            EXPECT_LT(begun, lines.find(" GetCommError32 {id=42")) << lines;
        }
    }
}

} // namespace
