// SetCommState32 against the device double: parity normalisation, the mode
// string handed to the parse, the log entry of a rejected string, and the
// settings that reach the port.
#include "support/port_test.h"

#include <limits.h>
#include <string.h>

#include <string>

namespace {

class LineSettings : public PortTest {
protected:
    static int32_t Set(int32_t baud, int32_t parity, int32_t dataBits, int32_t stopBits) {
        CommStateParams p = {baud, parity, dataBits, stopBits, kSentinel};
        return SetCommState32(&p);
    }
};

struct ParityCase {
    uint32_t given;
    int32_t code;
    char letter;
};

class ParityNormalisation : public PortTestWithParam<ParityCase> {};

TEST_P(ParityNormalisation, WritesTheCodeBackAndPutsItsLetterInTheModeString) {
    const ParityCase &c = GetParam();
    OpenCommParams open = {3, 0, 0, 0};
    ASSERT_EQ(100, OpenComm32(&open));

    CommStateParams p = {9600, static_cast<int32_t>(c.given), 8, 1, kSentinel};
    EXPECT_NE(0, SetCommState32(&p));

    EXPECT_EQ(c.code, p.parity);
    EXPECT_EQ(0, p.status);
    EXPECT_EQ(9600, p.baudRate);
    EXPECT_EQ(8, p.dataBits);
    EXPECT_EQ(1, p.stopBits);
    const std::string expected = std::string("COM3: baud=9600 parity=") + c.letter + " data=8 stop=1";
    EXPECT_EQ(expected, g_fakeDevice.parsedMode);
}

INSTANTIATE_TEST_SUITE_P(EveryCodeAndLetter, ParityNormalisation,
                         ::testing::Values(ParityCase{0, 0, 'n'}, ParityCase{1, 1, 'o'}, ParityCase{2, 2, 'e'},
                                           ParityCase{3, 3, 'm'}, ParityCase{4, 4, 's'}, ParityCase{'N', 0, 'n'},
                                           ParityCase{'n', 0, 'n'}, ParityCase{'O', 1, 'o'}, ParityCase{'o', 1, 'o'},
                                           ParityCase{'E', 2, 'e'}, ParityCase{'e', 2, 'e'}, ParityCase{'M', 3, 'm'},
                                           ParityCase{'m', 3, 'm'}, ParityCase{'S', 4, 's'}, ParityCase{'s', 4, 's'},
                                           // Unknown values, including the ones that only look like a code or a letter.
                                           ParityCase{5, 0, 'n'}, ParityCase{7, 0, 'n'}, ParityCase{'x', 0, 'n'},
                                           ParityCase{0xFFFFFFFFu, 0, 'n'}, ParityCase{0x80000002u, 0, 'n'},
                                           ParityCase{0x7FFFFFFFu, 0, 'n'}, ParityCase{0x145, 0, 'n'},
                                           ParityCase{0x102, 0, 'n'}, ParityCase{0x100, 0, 'n'}));

TEST_F(LineSettings, ModeStringTakesThePortNumberFromTheContext) {
    // Before any open.
    Set(19200, 'o', 7, 2);
    EXPECT_STREQ("COM-1: baud=19200 parity=o data=7 stop=2", g_fakeDevice.parsedMode);

    // After a refused open the asked number stays.
    FakeDevicePush(kFakeOpen, FakeOpenRefused(2));
    OpenCommParams refused = {3, 0, 0, 0};
    ASSERT_EQ(-1, OpenComm32(&refused));
    Set(9600, 0, 8, 1);
    EXPECT_STREQ("COM3: baud=9600 parity=n data=8 stop=1", g_fakeDevice.parsedMode);

    // The record's values go in as they stand, however odd.
    OpenPort(12);
    Set(-1, 'S', INT_MIN, 0);
    EXPECT_STREQ("COM12: baud=-1 parity=s data=-2147483648 stop=0", g_fakeDevice.parsedMode);
}

TEST_F(LineSettings, RejectedModeStringIsLoggedAndAppliesNothing) {
    OpenPort(1);
    const struct {
        uint32_t code;
        const char *entry;
    } cases[] = {
        {87, "  SetCommState32 Bad! error = 0x57:87\r\n"},
        {0xABCDEF, "  SetCommState32 Bad! error = 0xabcdef:11259375\r\n"},
        {0x80000001u, "  SetCommState32 Bad! error = 0x80000001:-2147483647\r\n"},
    };
    std::string log;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        FakeDevicePush(kFakeParseMode, FakeFail(c.code));
        const int readsBefore = FakeDeviceCalls(kFakeReadSettings);

        CommStateParams p = {9600, 'E', 7, 1, kSentinel};
        EXPECT_EQ(0, SetCommState32(&p));
        EXPECT_EQ(0, p.status);
        EXPECT_EQ(2, p.parity);

        // Each entry is appended after the ones before it.
        log += c.entry;
        EXPECT_EQ(log, ReadLogFile());
        EXPECT_EQ(readsBefore, FakeDeviceCalls(kFakeReadSettings));
        EXPECT_EQ(0, FakeDeviceCalls(kFakeApplySettings));
        EXPECT_EQ(0, g_dialogRecorder.count);
        EXPECT_EQ(0u, ThreadLastError());
    }
}

TEST_F(LineSettings, FailedReadOrApplyReturnsZeroAndLogsNothing) {
    const struct {
        const char *what;
        bool portOpen;
        FakeOp failing;
        int applies;
    } cases[] = {
        {"settings read refused", true, kFakeReadSettings, 0},
        {"apply refused", true, kFakeApplySettings, 1},
        {"no port open", false, kFakeOpCount, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        if (c.portOpen) OpenPort(1);
        if (c.failing != kFakeOpCount) {
            FakeDevicePush(c.failing, FakeFail(6));
        } else {
            // With handle -1 the platform refuses the read already.
            FakeDevicePush(kFakeReadSettings, FakeFail(6));
        }
        const DeviceSettings before = g_fakeDevice.port;

        CommStateParams p = {19200, 1, 7, 2, kSentinel};
        EXPECT_EQ(0, SetCommState32(&p));
        EXPECT_EQ(0, p.status);
        EXPECT_EQ(c.applies, FakeDeviceCalls(kFakeApplySettings));
        EXPECT_EQ(0, memcmp(&before, &g_fakeDevice.port, sizeof before));
        EXPECT_FALSE(LogFileExists());
        EXPECT_EQ(0, g_dialogRecorder.count);
    }
}

TEST_F(LineSettings, CopiesTheFourSettingsAndKeepsEverythingElse) {
    OpenPort(1);
    DeviceSettings &port = g_fakeDevice.port;
    port.length = 12;         // whatever the driver reported, the apply gets 28
    port.flags = 0x00003303u; // binary, parity check, XON/XOFF both ways, RTS handshake
    port.reserved = 0x1234;
    port.xonLimit = 100;
    port.xoffLimit = 200;
    port.xonChar = 0x21;
    port.xoffChar = 0x23;
    port.errorChar = '?';
    port.eofChar = 0x1a;
    port.evtChar = '\n';
    port.reserved1 = 0x4321;
    DeviceSettings expected = port;

    DeviceSettings &parsed = g_fakeDevice.parsed;
    parsed.baudRate = 19200;
    parsed.parity = 2;
    parsed.byteSize = 7;
    parsed.stopBits = 2;
    expected.baudRate = 19200;
    expected.parity = 2;
    expected.byteSize = 7;
    expected.stopBits = 2;
    expected.length = 28;

    CommStateParams p = {19200, 'e', 7, 2, kSentinel};
    EXPECT_NE(0, SetCommState32(&p));

    const DeviceSettings &applied = g_fakeDevice.applied;
    EXPECT_EQ(28u, applied.length);
    EXPECT_EQ(19200u, applied.baudRate);
    EXPECT_EQ(2, applied.parity);
    EXPECT_EQ(7, applied.byteSize);
    EXPECT_EQ(2, applied.stopBits);
    EXPECT_EQ(0x00003303u, applied.flags);
    EXPECT_EQ(0x21, applied.xonChar);
    EXPECT_EQ(0x23, applied.xoffChar);
    EXPECT_EQ(0, memcmp(&expected, &applied, sizeof expected));

    // Both the read and the apply went to the context's port.
    ASSERT_EQ(4, g_fakeDevice.callCount);
    EXPECT_EQ(kFakeReadSettings, g_fakeDevice.calls[2].op);
    EXPECT_EQ(100, g_fakeDevice.calls[2].handle);
    EXPECT_EQ(kFakeApplySettings, g_fakeDevice.calls[3].op);
    EXPECT_EQ(100, g_fakeDevice.calls[3].handle);
    EXPECT_EQ(0, p.status);
    EXPECT_FALSE(LogFileExists());
}

// The apply's own result comes back as it stands, not folded to 0 or 1,
// while the record gets what the library itself writes: status 0 and the
// parity code; the port is handed a full-length record either way.
TEST_F(LineSettings, ReturnsTheApplyResult) {
    OpenPort(1);
    for (const int32_t applied : {7, 1, 0, -1}) {
        SCOPED_TRACE(applied);
        g_fakeDevice.port.length = 0;
        FakeDevicePush(kFakeApplySettings, FakeOutcome{applied, 0, 0, 0});
        CommStateParams p = {4800, 'm', 7, 2, kSentinel};
        EXPECT_EQ(applied, SetCommState32(&p));
        EXPECT_EQ(0, p.status);
        EXPECT_EQ(3, p.parity);
        EXPECT_EQ(kDeviceSettingsLength, g_fakeDevice.applied.length);
        EXPECT_STREQ("COM1: baud=4800 parity=m data=7 stop=2", g_fakeDevice.parsedMode);
    }
    EXPECT_FALSE(LogFileExists());
}

} // namespace
