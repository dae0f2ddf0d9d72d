// The fixture of the network port tests: a COM number (3) mapped to a
// network port against the fake link and a scripted server, with the
// helpers that drive it through the eight calls.
#ifndef SEVRINPORT_TESTS_NATIVE_SUPPORT_NETWORK_PORT_TEST_H
#define SEVRINPORT_TESTS_NATIVE_SUPPORT_NETWORK_PORT_TEST_H

#include "port_test.h"
#include "scripted_server.h"

#include "network/network_connection.h"
#include "network/socket_link_fake.h"
#include "settings/settings_file_fake.h"

#include <string>

const int32_t kMappedPort = 3;
const int32_t kLocalPort = 4;
const uint32_t kReset = 10054; // WSAECONNRESET

class NetworkPort : public PortTest {
protected:
    void SetUp() override {
        PortTest::SetUp();
        FakeSettingsClear();
        FakeLinkReset();
        CloseNetworkPorts();
        Map("rfc2217://127.0.0.1:4001");
    }
    void TearDown() override {
        CloseNetworkPorts();
        FakeLinkReset();
        FakeSettingsClear();
        PortTest::TearDown();
    }

    static void Map(const char *url) { FakeSettingSet("Ports", "COM3", url); }

    // Opens the mapped port against a server playing script.
    int32_t OpenMapped(const ServerScript &script = ServerScript()) {
        server_.Start(script);
        OpenCommParams p = {kMappedPort, kSentinel, kSentinel, kSentinel};
        const int32_t handle = OpenComm32(&p);
        EXPECT_EQ(handle, p.handle);
        EXPECT_EQ(kSentinel, p.reserved1);
        EXPECT_EQ(kSentinel, p.reserved2);
        return handle;
    }

    // What the client sent, from the server's side, since the last call.
    void ForgetSent() {
        server_.data.clear();
        server_.settings.clear();
        server_.options.clear();
    }

    // The double's parse yields what the platform's would: parityCode is
    // the normalised code of parity.
    static int32_t SetState(int32_t baud, int32_t parity, int32_t data, int32_t stop, int32_t parityCode = 0) {
        g_fakeDevice.parsed.baudRate = static_cast<uint32_t>(baud);
        g_fakeDevice.parsed.parity = static_cast<uint8_t>(parityCode);
        g_fakeDevice.parsed.byteSize = static_cast<uint8_t>(data);
        g_fakeDevice.parsed.stopBits = static_cast<uint8_t>(stop == 2 ? 2 : 0);
        CommStateParams p = {baud, parity, data, stop, kSentinel};
        const int32_t result = SetCommState32(&p);
        EXPECT_EQ(0, p.status);
        return result;
    }

    static int32_t Write(const std::string &bytes, CommIoParams *io) {
        WriteBuff32(bytes.c_str());
        io->count = static_cast<int32_t>(bytes.size());
        return WriteComm32(io);
    }

    ScriptedServer server_;
};

#endif
