// Opening and closing the port against the device double.
#include "support/port_test.h"

#include <limits.h>
#include <string.h>

#include <string>

namespace {

// The context as the library starts from it, copied before any test resets
// it: it is constant-initialised, so this copy, made while the program
// starts, sees its static initial value.
const PortContext kContextAtLoad = g_portContext;

class OpenClose : public PortTest {};

int32_t Open(int32_t portNumber) {
    OpenCommParams p = {portNumber, kSentinel, kSentinel, kSentinel};
    return OpenComm32(&p);
}

// No port (handle -1, port number -1), zeroed buffers, nothing counted; and
// the reset the tests start from puts back exactly that.
TEST_F(OpenClose, LibraryStartsWithNoPort) {
    EXPECT_EQ(-1, kContextAtLoad.handle);
    EXPECT_EQ(-1, kContextAtLoad.portNumber);
    EXPECT_EQ(0, kContextAtLoad.writeFailures);
    EXPECT_EQ(0u, kContextAtLoad.writeBufferUsed);
    EXPECT_EQ(0u, kContextAtLoad.readBufferUsed);
    PortContext zeroBuffers;
    memset(&zeroBuffers, 0, sizeof zeroBuffers);
    EXPECT_EQ(0, memcmp(zeroBuffers.readBuffer, kContextAtLoad.readBuffer, sizeof zeroBuffers.readBuffer));
    EXPECT_EQ(0, memcmp(zeroBuffers.writeBuffer, kContextAtLoad.writeBuffer, sizeof zeroBuffers.writeBuffer));
    EXPECT_EQ(0, memcmp(zeroBuffers.messageBuffer, kContextAtLoad.messageBuffer, sizeof zeroBuffers.messageBuffer));
    EXPECT_EQ(0, memcmp(&kContextAtLoad, &g_portContext, sizeof kContextAtLoad));

    // As a caller meets it: the first open closes nothing, and settings
    // before any open name no port.
    g_portContext = kContextAtLoad;
    CommStateParams s = {9600, 0, 8, 1, kSentinel};
    SetCommState32(&s);
    EXPECT_STREQ("COM-1: baud=9600 parity=n data=8 stop=1", g_fakeDevice.parsedMode);
    ASSERT_EQ(kFakeReadSettings, g_fakeDevice.calls[1].op);
    EXPECT_EQ(-1, g_fakeDevice.calls[1].handle);
    g_portContext = kContextAtLoad;
    EXPECT_EQ(100, Open(3));
    EXPECT_EQ(0, FakeDeviceCalls(kFakeClose));
}

TEST_F(OpenClose, FirstOpenWritesOnlyTheHandleSlotAndAttemptsNoClose) {
    OpenCommParams p = {7, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(100, OpenComm32(&p));

    EXPECT_EQ(7, p.portNumber);
    EXPECT_EQ(kSentinel, p.reserved1);
    EXPECT_EQ(kSentinel, p.reserved2);
    EXPECT_EQ(100, p.handle);
    EXPECT_EQ(100, g_portContext.handle);
    EXPECT_EQ(7, g_portContext.portNumber);
    EXPECT_EQ(0, FakeDeviceCalls(kFakeClose));
    EXPECT_EQ(1, FakeDeviceCalls(kFakeOpen));
    EXPECT_EQ(0, g_dialogRecorder.count);
}

// Port numbers are formatted as they stand into the device namespace; the
// device then takes or refuses the name, and the context keeps the number,
// which the settings' mode string names the port by, opened or not.
TEST_F(OpenClose, PortNumbersAreFormattedAsTheyStandInTheDeviceNamespace) {
    const struct {
        int32_t portNumber;
        const char *name;
        const char *mode;
    } cases[] = {
        {1, "\\\\.\\COM1", "COM1: baud=9600 parity=n data=8 stop=1"},
        {9, "\\\\.\\COM9", "COM9: baud=9600 parity=n data=8 stop=1"},
        {10, "\\\\.\\COM10", "COM10: baud=9600 parity=n data=8 stop=1"},
        {256, "\\\\.\\COM256", "COM256: baud=9600 parity=n data=8 stop=1"},
        {0, "\\\\.\\COM0", "COM0: baud=9600 parity=n data=8 stop=1"},
        {-1, "\\\\.\\COM-1", "COM-1: baud=9600 parity=n data=8 stop=1"},
        {INT_MAX, "\\\\.\\COM2147483647", "COM2147483647: baud=9600 parity=n data=8 stop=1"},
        {INT_MIN, "\\\\.\\COM-2147483648", "COM-2147483648: baud=9600 parity=n data=8 stop=1"},
    };
    for (const auto &c : cases) {
        for (const bool opens : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (opens ? " opened" : " refused"));
            ResetLibraryState();
            remove("Sevrinport.txt");
            if (!opens) FakeDevicePush(kFakeOpen, FakeOpenRefused(2));
            const int32_t handle = opens ? 100 : -1;

            OpenCommParams p = {c.portNumber, kSentinel, kSentinel, kSentinel};
            EXPECT_EQ(handle, OpenComm32(&p));
            EXPECT_STREQ(c.name, g_fakeDevice.openedName);
            EXPECT_EQ(c.portNumber, p.portNumber);
            EXPECT_EQ(kSentinel, p.reserved1);
            EXPECT_EQ(kSentinel, p.reserved2);
            EXPECT_EQ(handle, p.handle);
            EXPECT_EQ(handle, g_portContext.handle);
            EXPECT_EQ(c.portNumber, g_portContext.portNumber);
            EXPECT_EQ(0, FakeDeviceCalls(kFakeClose));
            EXPECT_EQ(0, g_dialogRecorder.count);

            CommStateParams s = {9600, 0, 8, 1, kSentinel};
            SetCommState32(&s);
            EXPECT_STREQ(c.mode, g_fakeDevice.parsedMode);
            EXPECT_FALSE(LogFileExists());
        }
    }
}

// Whatever the device says when it refuses, the caller only sees -1 and the
// context keeps the number that was asked for.
TEST_F(OpenClose, RefusedOpenLeavesNoPortAndTheAskedNumber) {
    const uint32_t codes[] = {2 /* not found */, 5 /* access denied */, 32 /* in use */, 0};
    for (uint32_t code : codes) {
        for (bool portWasOpen : {false, true}) {
            SCOPED_TRACE(testing::Message() << "code " << code << (portWasOpen ? ", port 1 open" : ", no port"));
            ResetLibraryState();
            if (portWasOpen) {
                ASSERT_EQ(100, Open(1));
            }
            FakeDevicePush(kFakeOpen, FakeOpenRefused(code));

            OpenCommParams p = {4, kSentinel, kSentinel, kSentinel};
            EXPECT_EQ(-1, OpenComm32(&p));
            EXPECT_EQ(-1, p.handle);
            EXPECT_EQ(kSentinel, p.reserved1);
            EXPECT_EQ(kSentinel, p.reserved2);
            EXPECT_EQ(-1, g_portContext.handle);
            EXPECT_EQ(4, g_portContext.portNumber);
            EXPECT_EQ(portWasOpen ? 1 : 0, FakeDeviceCalls(kFakeClose));
            EXPECT_EQ(0, g_dialogRecorder.count);
            EXPECT_FALSE(LogFileExists());
        }
    }
}

TEST_F(OpenClose, OpeningASecondPortClosesTheFirstBeforeOpening) {
    ASSERT_EQ(100, Open(1));
    EXPECT_EQ(101, Open(2));

    ASSERT_EQ(3, g_fakeDevice.callCount);
    EXPECT_EQ(kFakeClose, g_fakeDevice.calls[1].op);
    EXPECT_EQ(100, g_fakeDevice.calls[1].handle);
    EXPECT_EQ(kFakeOpen, g_fakeDevice.calls[2].op);
    EXPECT_STREQ("\\\\.\\COM2", g_fakeDevice.openedName);
    EXPECT_EQ(101, g_portContext.handle);
    EXPECT_EQ(2, g_portContext.portNumber);
    EXPECT_EQ(0, g_dialogRecorder.count);
}

TEST_F(OpenClose, FailedCloseOfThePreviousPortAbortsTheOpen) {
    ASSERT_EQ(100, Open(1));
    FakeDevicePush(kFakeClose, FakeFail(6));

    OpenCommParams p = {2, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(-1, OpenComm32(&p));

    EXPECT_EQ(kSentinel, p.handle);
    EXPECT_EQ(-1, g_portContext.handle);
    EXPECT_EQ(1, g_portContext.portNumber);
    EXPECT_EQ(1, FakeDeviceCalls(kFakeOpen));
    ASSERT_EQ(1, g_dialogRecorder.count);
    EXPECT_STREQ("Close Error", g_dialogRecorder.dialogs[0].body);
    EXPECT_STREQ("Close COM100", g_dialogRecorder.dialogs[0].title);

    // The context no longer holds a port, so the next open goes straight on.
    EXPECT_EQ(101, Open(2));
    EXPECT_EQ(1, FakeDeviceCalls(kFakeClose));
}

TEST_F(OpenClose, HandleOfZeroOrBelowCountsAsNoPort) {
    for (int32_t held : {0, -1, -5, INT_MIN}) {
        SCOPED_TRACE(held);
        ResetLibraryState();
        g_portContext.handle = held;
        EXPECT_EQ(100, Open(3));
        EXPECT_EQ(0, FakeDeviceCalls(kFakeClose));
    }

    // A device that hands out 0 leaves the context in the no-port state too.
    ResetLibraryState();
    FakeDevicePush(kFakeOpen, FakeOutcome{0, 0, 0, 0});
    EXPECT_EQ(0, Open(3));
    EXPECT_EQ(0, g_portContext.handle);
    EXPECT_EQ(100, Open(4));
    EXPECT_EQ(0, FakeDeviceCalls(kFakeClose));
}

TEST_F(OpenClose, CloseResultDialogAndContext) {
    const struct {
        const char *what;
        FakeOutcome outcome;
        int32_t handle;
        int32_t result;
        const char *title; // nullptr: no dialog
    } cases[] = {
        {"closed", FakeSucceed(), 100, 1, nullptr},
        {"closed, stray last error", FakeSucceedWithError(87), 100, 1, nullptr},
        {"refused", FakeFail(6), 100, 0, "Close COM100"},
        {"refused, no last error", FakeFail(0), 100, 0, "Close COM100"},
        {"refused -1", FakeFail(6), -1, 0, "Close COM-1"},
        {"refused 0", FakeFail(6), 0, 0, "Close COM0"},
        {"refused INT_MIN", FakeFail(6), INT_MIN, 0, "Close COM-2147483648"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        ASSERT_EQ(100, Open(1));
        FakeDevicePush(kFakeClose, c.outcome);

        CloseCommParams p = {c.handle};
        EXPECT_EQ(c.result, CloseComm32(&p));
        EXPECT_EQ(c.handle, p.handle);
        EXPECT_EQ(c.handle, g_fakeDevice.calls[1].handle);
        EXPECT_EQ(-1, g_portContext.handle);
        EXPECT_EQ(1, g_portContext.portNumber);
        if (c.title == nullptr) {
            EXPECT_EQ(0, g_dialogRecorder.count);
        } else {
            ASSERT_EQ(1, g_dialogRecorder.count);
            EXPECT_STREQ("Close Error", g_dialogRecorder.dialogs[0].body);
            EXPECT_STREQ(c.title, g_dialogRecorder.dialogs[0].title);
        }
        EXPECT_FALSE(LogFileExists());
    }
}

// Closing some other handle still makes the context forget its own port,
// which then stays open unknown to the library.
TEST_F(OpenClose, ClosingAForeignHandleForgetsTheContextsPort) {
    ASSERT_EQ(100, Open(1));
    CloseCommParams p = {555};
    EXPECT_NE(0, CloseComm32(&p));
    EXPECT_EQ(555, g_fakeDevice.calls[1].handle);
    EXPECT_EQ(-1, g_portContext.handle);

    EXPECT_EQ(101, Open(2));
    EXPECT_EQ(1, FakeDeviceCalls(kFakeClose));
}

} // namespace
