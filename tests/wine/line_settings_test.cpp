// SetCommState32 against a pseudo-terminal port. A Linux pty keeps baud
// rate, stop bits, flow control and special characters but forces 8 data
// bits and no parity, so parity and data bits are checked in what the
// library handed the platform, not in what the port reports back.
#include "support/sevrinport_fixture.h"

#include "oracles/log_entries.h"

#include <stdio.h>
#include <string.h>

namespace {

DCB PortSettings(int32_t handle) {
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    EXPECT_TRUE(GetCommState(AsHandle(handle), &dcb));
    return dcb;
}

} // namespace

class LineSettingsTest : public SevrinportTest {
protected:
    void SetUp() override {
        SevrinportTest::SetUp();
        if (HasFatalFailure()) return;
        handle_ = OpenThroughLibrary(kCablePort);
        ASSERT_GT(handle_, 0);
    }

    // Settings a caller's program could have made before the call: a baud
    // rate to be replaced, flow control and special characters to be kept.
    DCB SetOwnSettings() {
        DCB dcb = PortSettings(handle_);
        dcb.BaudRate = 38400;
        dcb.fOutX = TRUE;
        dcb.fInX = TRUE;
        dcb.XonChar = 0x16;
        dcb.XoffChar = 0x17;
        dcb.EofChar = 0x1A;
        dcb.fOutxCtsFlow = TRUE;
        EXPECT_TRUE(SetCommState(AsHandle(handle_), &dcb));
        DCB held = PortSettings(handle_);
        EXPECT_EQ(held.fOutX, 1u);
        EXPECT_EQ(held.XonChar, 0x16) << "the port did not take the test's own settings";
        return held;
    }

    void TearDown() override {
        // XON/XOFF left on would swallow bytes of the next test on this cable.
        if (handle_ > 0) {
            ResetLine(AsHandle(handle_));
            EXPECT_NE(CloseThroughLibrary(handle_), 0);
        }
        SevrinportTest::TearDown();
    }

    int32_t handle_ = -1;
};

TEST_F(LineSettingsTest, SetsFourSettingsAndKeepsEverythingElse) {
    const DCB before = SetOwnSettings();

    CommStateParams state = {9600, 'E', 7, 1, kSentinel};
    EXPECT_NE(dll().SetCommState32(&state), 0);
    EXPECT_EQ(state.parity, 2);
    EXPECT_EQ(state.status, 0);
    EXPECT_EQ(state.baudRate, 9600);
    EXPECT_EQ(state.dataBits, 7);
    EXPECT_EQ(state.stopBits, 1);

    const PlatformSpy &spy = Spy();
    EXPECT_EQ(spy.parseMode, "COM2: baud=9600 parity=e data=7 stop=1");
    ASSERT_EQ(spy.applies, 1);
    EXPECT_EQ(spy.applyHandle, AsHandle(handle_));

    // What was applied is the port's own record with just the four
    // settings replaced and the length 28.
    DCB expected = before;
    expected.DCBlength = 28;
    expected.BaudRate = 9600;
    expected.Parity = EVENPARITY;
    expected.ByteSize = 7;
    expected.StopBits = ONESTOPBIT;
    EXPECT_EQ(spy.applied.DCBlength, 28u);
    EXPECT_EQ(spy.applied.BaudRate, 9600u);
    EXPECT_EQ(spy.applied.Parity, EVENPARITY);
    EXPECT_EQ(spy.applied.ByteSize, 7);
    EXPECT_EQ(spy.applied.StopBits, ONESTOPBIT);
    EXPECT_EQ(memcmp(&spy.applied, &expected, sizeof expected), 0) << "a setting beyond the four changed";

    const DCB after = PortSettings(handle_);
    EXPECT_EQ(after.BaudRate, 9600u);
    EXPECT_EQ(after.StopBits, ONESTOPBIT);
    EXPECT_EQ(after.fOutX, before.fOutX);
    EXPECT_EQ(after.fInX, before.fInX);
    EXPECT_EQ(after.fOutxCtsFlow, before.fOutxCtsFlow);
    EXPECT_EQ(after.XonChar, before.XonChar);
    EXPECT_EQ(after.XoffChar, before.XoffChar);
    EXPECT_EQ(after.EofChar, before.EofChar);

    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_FALSE(FileExists(kLogFileName));
}

TEST_F(LineSettingsTest, TwoStopBitsReachThePort) {
    const DCB before = SetOwnSettings();
    CommStateParams state = {19200, 0, 8, 2, kSentinel};
    EXPECT_NE(dll().SetCommState32(&state), 0);
    EXPECT_EQ(Spy().parseMode, "COM2: baud=19200 parity=n data=8 stop=2");
    EXPECT_EQ(Spy().applied.StopBits, TWOSTOPBITS);

    const DCB after = PortSettings(handle_);
    EXPECT_EQ(after.BaudRate, 19200u);
    EXPECT_EQ(after.StopBits, TWOSTOPBITS);
    EXPECT_EQ(after.fInX, before.fInX);
    EXPECT_EQ(after.XonChar, before.XonChar);
}

// The letter in the mode string must be the one the platform reads as the
// normalised code.
TEST_F(LineSettingsTest, ParityLettersMeanTheirCodesToThePlatform) {
    struct Case {
        int32_t given;
        int32_t code;
        char letter;
    };
    const Case cases[] = {
        {0, NOPARITY, 'n'},      {'o', ODDPARITY, 'o'}, {'E', EVENPARITY, 'e'}, {3, MARKPARITY, 'm'},
        {'S', SPACEPARITY, 's'}, {-1, NOPARITY, 'n'},   {7, NOPARITY, 'n'},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.given);
        CommStateParams state = {9600, c.given, 8, 1, kSentinel};
        dll().SetCommState32(&state);
        EXPECT_EQ(state.parity, c.code);
        char mode[64];
        snprintf(mode, sizeof mode, "COM2: baud=9600 parity=%c data=8 stop=1", c.letter);
        EXPECT_EQ(Spy().parseMode, mode);
        EXPECT_EQ(Spy().parseLastError, 0u);
        EXPECT_EQ(Spy().parsed.Parity, c.code);
        EXPECT_EQ(Spy().applied.Parity, c.code);
    }
    EXPECT_FALSE(FileExists(kLogFileName));
}

// A string the platform rejects is logged and the port keeps what it had.
TEST_F(LineSettingsTest, RejectedModeStringLeavesThePortAlone) {
    const DCB before = SetOwnSettings();
    const int appliesBefore = Spy().applies;
    CommStateParams state = {9600, 0, 8, 3, kSentinel};
    EXPECT_EQ(dll().SetCommState32(&state), 0);
    EXPECT_EQ(state.status, 0);
    EXPECT_EQ(Spy().parseMode, "COM2: baud=9600 parity=n data=8 stop=3");
    ASSERT_NE(Spy().parseLastError, 0u) << "the platform took stop=3";
    EXPECT_EQ(Spy().applies, appliesBefore);
    EXPECT_EQ(LogContent(), oracle::SettingsEntry(Spy().parseLastError));
    EXPECT_EQ(PortSettings(handle_).BaudRate, before.BaudRate);
    EXPECT_TRUE(dialogs_.seen().empty());
}

typedef SevrinportTest LineSettingsWithoutPortTest;

TEST_F(LineSettingsWithoutPortTest, BeforeAnyOpenTheCallFailsAndEachRejectionIsAppended) {
    CommStateParams state = {9600, 0, 8, 1, kSentinel};
    EXPECT_EQ(dll().SetCommState32(&state), 0);
    EXPECT_EQ(state.status, 0);
    EXPECT_EQ(Spy().parseMode, "COM-1: baud=9600 parity=n data=8 stop=1");
    const DWORD code = Spy().parseLastError;
    ASSERT_NE(code, 0u) << "the platform took a mode string for COM-1";
    const std::string entry = oracle::SettingsEntry(code);
    EXPECT_EQ(LogContent(), entry);

    state.status = kSentinel;
    EXPECT_EQ(dll().SetCommState32(&state), 0);
    EXPECT_EQ(state.status, 0);
    EXPECT_EQ(LogContent(), entry + entry);

    EXPECT_EQ(Spy().applies, 0);
    EXPECT_TRUE(dialogs_.seen().empty());
}

TEST_F(LineSettingsWithoutPortTest, AfterAFailedOpenTheModeStringNamesTheAskedForPort) {
    OpenCommParams open = {kRefusedPort, 0, 0, 0};
    ASSERT_EQ(dll().OpenComm32(&open), -1);
    CommStateParams state = {4800, 'o', 7, 2, kSentinel};
    EXPECT_EQ(dll().SetCommState32(&state), 0);
    EXPECT_EQ(Spy().parseMode, "COM5: baud=4800 parity=o data=7 stop=2");
    EXPECT_EQ(Spy().parseLastError, 0u);
    EXPECT_FALSE(FileExists(kLogFileName)) << "a string the platform took is not logged";
    EXPECT_TRUE(dialogs_.seen().empty());
}
