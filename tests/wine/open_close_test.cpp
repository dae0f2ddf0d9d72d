// OpenComm32 and CloseComm32 against Wine's serial devices.
#include "support/sevrinport_fixture.h"

#include <stdio.h>

typedef SevrinportTest OpenCloseTest;

TEST_F(OpenCloseTest, OpenWritesOnlyTheHandleSlotAndCloseSucceeds) {
    OpenCommParams open = {kCablePort, kSentinel, kSentinel, kSentinel};
    const int32_t handle = dll().OpenComm32(&open);
    ASSERT_GT(handle, 0);
    EXPECT_EQ(open.handle, handle);
    EXPECT_EQ(open.portNumber, kCablePort);
    EXPECT_EQ(open.reserved1, kSentinel);
    EXPECT_EQ(open.reserved2, kSentinel);
    EXPECT_TRUE(HandleIsOpen(AsHandle(handle)));

    // What the device layer asked of the platform.
    const PlatformSpy &spy = Spy();
    EXPECT_EQ(spy.opens, 1);
    EXPECT_EQ(spy.closes, 0) << "the first open has no port to close";
    EXPECT_EQ(spy.openName, "\\\\.\\COM2");
    EXPECT_EQ(spy.openAccess, static_cast<DWORD>(GENERIC_READ | GENERIC_WRITE));
    EXPECT_EQ(spy.openShare, 0u) << "exclusive use";
    EXPECT_FALSE(spy.openSecurity);
    EXPECT_EQ(spy.openDisposition, static_cast<DWORD>(OPEN_EXISTING));
    EXPECT_EQ(spy.openFlags, 0u) << "synchronous I/O";
    EXPECT_FALSE(spy.openTemplate);
    // No Sevrinport.ini beside the DLL: whether it is there is asked, and
    // nothing is opened to read it on a machine without one.
    EXPECT_EQ(spy.settingsOpens, 0);

    EXPECT_NE(CloseThroughLibrary(handle), 0);
    EXPECT_FALSE(HandleIsOpen(AsHandle(handle)));
    EXPECT_TRUE(dialogs_.seen().empty());
}

// Wine 8 opens a number mapped to a path that does not exist (a device
// node whose reads and writes fail), so the open that must fail uses the
// mapping Wine refuses: COM5, a directory.
TEST_F(OpenCloseTest, RefusedDeviceReturnsMinusOneAndShowsNothing) {
    OpenCommParams open = {kRefusedPort, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(dll().OpenComm32(&open), -1);
    EXPECT_EQ(open.handle, -1);
    EXPECT_EQ(open.reserved1, kSentinel);
    EXPECT_EQ(open.reserved2, kSentinel);
    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_TRUE(scratch_.Files().empty());

    // The context keeps the number asked for, and no port.
    CommStateParams state = {9600, 0, 8, 1, kSentinel};
    EXPECT_EQ(dll().SetCommState32(&state), 0);
    EXPECT_EQ(Spy().parseMode, "COM5: baud=9600 parity=n data=8 stop=1");
}

// Every number goes through the device namespace: two-digit ports reach
// their device, and 0 or a negative number can never name a file in the
// current directory.
TEST_F(OpenCloseTest, PortNumbersNameDevicesOnly) {
    struct Case {
        int32_t port;
        const char *name;
        bool opens;
    };
    const Case cases[] = {
        {1, "\\\\.\\COM1", true},    {3, "\\\\.\\COM3", true},      {10, "\\\\.\\COM10", true},
        {11, "\\\\.\\COM11", true},  {5, "\\\\.\\COM5", false},     {0, "\\\\.\\COM0", false},
        {-1, "\\\\.\\COM-1", false}, {-42, "\\\\.\\COM-42", false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.name);
        if (!c.opens) {
            // Never a real device: the name must lead nowhere in this prefix,
            // or to the refused mapping.
            char target[MAX_PATH];
            const bool mapped = QueryDosDeviceA(c.name + 4, target, MAX_PATH) != 0;
            ASSERT_TRUE(!mapped || c.port == kRefusedPort) << c.name << " is mapped to " << target;
        }
        OpenCommParams open = {c.port, kSentinel, kSentinel, kSentinel};
        const int32_t handle = dll().OpenComm32(&open);
        EXPECT_EQ(Spy().openName, c.name);
        if (c.opens) {
            EXPECT_GT(handle, 0);
            if (handle > 0) {
                EXPECT_NE(CloseThroughLibrary(handle), 0);
            }
        } else {
            EXPECT_EQ(handle, -1);
        }
    }
    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_TRUE(scratch_.Files().empty()) << "a port name made a file: " << scratch_.Files()[0];
}

TEST_F(OpenCloseTest, TwoDigitPortReachesItsCable) {
    ScopedHandle farEnd(OpenPortDirectly(kWideCableFarPort));
    ASSERT_TRUE(farEnd.valid());
    ASSERT_TRUE(ResetLine(farEnd.get()));
    const int32_t handle = OpenThroughLibrary(kWideCablePort);
    ASSERT_GT(handle, 0);

    dll().WriteBuff32("K");
    CommIoParams write = {0, 0, 1, 0, 0};
    EXPECT_EQ(dll().WriteComm32(&write), 1);
    EXPECT_EQ(ReceiveBytes(farEnd.get(), 1, 2000), "K");
    EXPECT_NE(CloseThroughLibrary(handle), 0);
}

TEST_F(OpenCloseTest, OpeningASecondPortClosesTheFirst) {
    const int32_t first = OpenThroughLibrary(kCablePort);
    ASSERT_GT(first, 0);
    const int32_t second = OpenThroughLibrary(kLoopbackPort);
    ASSERT_GT(second, 0);

    // The first port went before the second was opened; Wine may hand
    // the freed handle value straight out again.
    const std::vector<std::string> expected = {"CreateFileA", "CloseHandle", "CreateFileA"};
    EXPECT_EQ(Spy().calls, expected);
    EXPECT_EQ(Spy().closeHandle, AsHandle(first));
    if (second != first) {
        EXPECT_FALSE(HandleIsOpen(AsHandle(first)));
    }
    EXPECT_TRUE(HandleIsOpen(AsHandle(second)));
    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_NE(CloseThroughLibrary(second), 0);
}

TEST_F(OpenCloseTest, ClosingABogusHandleShowsTheCloseDialog) {
    const int32_t bogus[] = {0x12345678, 0, 4000000};
    for (size_t i = 0; i < sizeof bogus / sizeof bogus[0]; ++i) {
        ASSERT_FALSE(HandleIsOpen(AsHandle(bogus[i]))) << bogus[i] << " is a real handle here";
        dialogs_.Clear();
        EXPECT_EQ(CloseThroughLibrary(bogus[i]), 0) << bogus[i];
        ASSERT_EQ(dialogs_.seen().size(), 1u) << bogus[i];
        char title[32];
        snprintf(title, sizeof title, "Close COM%d", bogus[i]);
        EXPECT_EQ(dialogs_.seen()[0].title, title);
        EXPECT_EQ(dialogs_.seen()[0].body, "Close Error");
    }
    EXPECT_TRUE(scratch_.Files().empty()) << "a close failure is not logged";
}

TEST_F(OpenCloseTest, FailedCloseOfAnotherHandleForgetsTheOpenPort) {
    const int32_t held = OpenThroughLibrary(kCablePort);
    ASSERT_GT(held, 0);
    EXPECT_EQ(CloseThroughLibrary(0x12345678), 0);
    ASSERT_EQ(dialogs_.seen().size(), 1u);

    // The context has no port now: the next open closes nothing and the
    // first port stays open, unknown to the library.
    const int closesBefore = Spy().closes;
    const int32_t next = OpenThroughLibrary(kLoopbackPort);
    ASSERT_GT(next, 0);
    EXPECT_EQ(Spy().closes, closesBefore);
    EXPECT_TRUE(HandleIsOpen(AsHandle(held)));
    EXPECT_EQ(dialogs_.seen().size(), 1u);
    EXPECT_NE(CloseThroughLibrary(next), 0);
}
