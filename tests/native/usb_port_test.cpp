// A COM number mapped to a port of the machine itself, through OpenComm32
// and the calls after it: usb:// opens the one present adapter the entry
// names, COMn=COMm another number; both hand out the machine's own handle,
// and a refusal never opens the machine's own port of the number asked.
#include "support/port_test.h"
#include "support/trace_test.h"
#include "support/usb_ports.h"

#include "device/refusal_memo.h"
#include "settings/settings_file_fake.h"
#include "usb/present_ports_fake.h"

#include <string>
#include <vector>

namespace {

const int32_t kAppPort = 1;

const PresentPort kFtdi = PortOn("FTDIBUS\\VID_0403+PID_6001+A12345A\\0000", "COM7", "USB\\VID_0403&PID_6001\\A12345",
                                 "Port_#0004.Hub_#0001");
const PresentPort kFtdiTwin = PortOn("FTDIBUS\\VID_0403+PID_6001+B67890A\\0000", "COM8",
                                     "USB\\VID_0403&PID_6001\\B67890", "Port_#0005.Hub_#0001");
const PresentPort kDualA = PortOn("FTDIBUS\\VID_0403+PID_6010+FT4711A\\0000", "COM21", "USB\\VID_0403&PID_6010\\FT4711",
                                  "Port_#0001.Hub_#0003");
const PresentPort kDualB = PortOn("FTDIBUS\\VID_0403+PID_6010+FT4711B\\0000", "COM22", "USB\\VID_0403&PID_6010\\FT4711",
                                  "Port_#0001.Hub_#0003");
const PresentPort kCdc = Port("USB\\VID_2341&PID_0043\\8553130363", "COM4", "Port_#0001.Hub_#0002");
const PresentPort kCp210x = Port("USB\\VID_10C4&PID_EA60\\0001", "COM12", "Port_#0003.Hub_#0001");
const PresentPort kCh340 = Port("USB\\VID_1A86&PID_7523\\5&2C3E1A9&0&2", "COM5", "Port_#0002.Hub_#0001");
const PresentPort kCh340Twin = Port("USB\\VID_1A86&PID_7523\\5&2C3E1A9&0&3", "COM6", "Port_#0003.Hub_#0001");
const PresentPort kProlific = Port("USB\\VID_067B&PID_2303\\5&1B7C3D2&0&1", "COM9", "Port_#0001.Hub_#0001");
const PresentPort kNoName = Port("USB\\VID_2341&PID_0043\\NONAME1", "", "");
const PresentPort kComposite = PortOn("USB\\VID_2341&PID_8036&MI_02\\6&1F2E3D4C&0&0002", "COM3",
                                      "USB\\VID_2341&PID_8036\\HIDPC01", "Port_#0002.Hub_#0004");
const PresentPort kMotherboard = Port("ACPI\\PNP0501\\1", "COM1", "");

class UsbPort : public TraceTest {
protected:
    void SetUp() override {
        TraceTest::SetUp();
        FakeSettingsClear();
        ForgetRefusals();
        SetPresentPorts(NULL, 0);
    }
    void TearDown() override {
        FakeSettingsClear();
        SetPresentPorts(NULL, 0);
        TraceTest::TearDown();
    }
    static void Present(const std::vector<PresentPort> &ports) { SetPresentPorts(ports.data(), ports.size()); }
    static void Map(const std::string &entry) { FakeSettingSet("Ports", "COM1", entry.c_str()); }

    // OpenComm32 of the application's number; the device the machine opened.
    static int32_t Open(std::string *opened, uint32_t *error) {
        FakeDeviceReset();
        OpenCommParams p = {kAppPort, 0, 0, 0};
        const int32_t handle = OpenComm32(&p);
        *error = g_fakeDevice.lastError;
        *opened = FakeDeviceCalls(kFakeOpen) > 0 ? g_fakeDevice.openedName : "";
        return handle;
    }

    // Maps the application's number to `entry` and opens it: the machine's
    // own handle on `opened`, or, where `opened` is "", a refusal with
    // `error` that opened nothing. The port is closed again.
    static void ExpectOpen(const char *entry, const char *opened, uint32_t error) {
        SCOPED_TRACE(entry);
        Map(entry);
        std::string got;
        uint32_t gotError = 0;
        const int32_t handle = Open(&got, &gotError);
        EXPECT_EQ(opened, got);
        if (opened[0] != '\0') {
            EXPECT_LT(0, handle);
            EXPECT_EQ(0, handle & 3) << "the machine's own handle";
        } else {
            EXPECT_EQ(-1, handle);
            EXPECT_EQ(error, gotError);
        }
        CloseCommParams close = {handle};
        CloseComm32(&close);
    }
};

TEST_F(UsbPort, OpensTheOnePortTheEntryNamesAmongThoseOfEveryLayout) {
    const std::vector<PresentPort> machine = {kMotherboard, kFtdi,  kFtdiTwin,  kDualA,    kDualB,  kCdc,
                                              kCp210x,      kCh340, kCh340Twin, kProlific, kNoName, kComposite};
    struct Case {
        const char *entry;
        const char *opened; // "" when refused
        uint32_t error;     // of a refused open
    };
    const Case cases[] = {
        {"usb://0403:6001?serial=A12345", "\\\\.\\COM7", 0},
        {"usb://0403:6001?serial=a12345&interface=0", "\\\\.\\COM7", 0},
        {"usb://0403:6001?serial=A12345A", "", 2}, // FTDI's letter is no part of the serial
        {"usb://0403:6001", "", 161},
        {"usb://0403:6010?serial=FT4711&interface=1", "\\\\.\\COM22", 0},
        {"usb://0403:6010?serial=FT4711", "", 161},
        {"usb://0403:6010?location=Port_%230001.Hub_%230003&interface=0", "\\\\.\\COM21", 0},
        {"usb://2341:0043", "\\\\.\\COM4", 0}, // the one without a port name cannot be opened
        {"usb://2341:0043?serial=NONAME1", "", 2},
        {"usb://10c4:ea60", "\\\\.\\COM12", 0},
        {"usb://1A86:7523?location=port_%230003.hub_%230001", "\\\\.\\COM6", 0},
        {"usb://1A86:7523", "", 161},
        {"usb://067B:2303", "\\\\.\\COM9", 0},
        {"usb://2341:8036?serial=HIDPC01&interface=2", "\\\\.\\COM3", 0},
        {"usb://2341:8036?location=Port_%230002.Hub_%230004", "\\\\.\\COM3", 0},
        {"usb://2341:8036?interface=1", "", 2},
        {"usb://FFFF:0001", "", 2},
    };
    Present(machine);
    for (const Case &c : cases) ExpectOpen(c.entry, c.opened, c.error);
}

TEST_F(UsbPort, OnceOpenEveryCallIsTheMachinesOwnPortsAndNothingIsListedAgain) {
    Present({kCdc});
    Map("usb://2341:0043?serial=8553130363");
    std::string opened;
    uint32_t error = 0;
    const int32_t handle = Open(&opened, &error);
    ASSERT_LT(0, handle);
    EXPECT_EQ(1u, PresentPortListings());
    CommStateParams state = {9600, 'n', 8, 1, 0};
    SetCommState32(&state);
    WriteBuff32("hi");
    CommIoParams io = {handle, 0, 2, 0, 0};
    EXPECT_EQ(2, WriteComm32(&io));
    FakeDeviceFeed("x", 1);
    EXPECT_EQ(1, ReadComm32(&io));
    CommErrorParams status = {0, 0, 0, 0};
    GetCommError32(&status);
    CloseCommParams close = {handle};
    EXPECT_EQ(1, CloseComm32(&close));
    EXPECT_EQ(1u, PresentPortListings());
    for (int i = 0; i < g_fakeDevice.callCount; ++i) {
        if (g_fakeDevice.calls[i].op != kFakeOpen && g_fakeDevice.calls[i].op != kFakeParseMode) {
            EXPECT_EQ(handle, g_fakeDevice.calls[i].handle) << i;
        }
    }
}

TEST_F(UsbPort, ARefusalIsLoggedOnceAndAgainWhenWhatIsPresentChanges) {
    const std::string refusedTwo =
        "  OpenComm32 of COM1 is refused with error 161, never the machine's own COM1: usb://0403:6001 is 2 serial "
        "ports present, never a guess: COM7 usb://0403:6001?serial=A12345, COM8 usb://0403:6001?serial=B67890\r\n";
    const std::string refusedNone =
        "  OpenComm32 of COM1 is refused with error 2, never the machine's own COM1: usb://0403:6001 is no serial "
        "port present (present: COM1 no USB device, COM5 usb://1A86:7523?location=Port_#0002.Hub_#0001)\r\n";
    Map("usb://0403:6001");
    std::string opened;
    uint32_t error = 0;
    Present({kFtdi, kFtdiTwin});
    Open(&opened, &error);
    Open(&opened, &error);
    EXPECT_EQ(refusedTwo, ReadLogFile());
    Present({kMotherboard, kCh340});
    Open(&opened, &error);
    Open(&opened, &error);
    EXPECT_EQ(refusedTwo + refusedNone, ReadLogFile());
    // Plugged in again as before: told again, as it is news after the other.
    Present({kFtdi, kFtdiTwin});
    Open(&opened, &error);
    EXPECT_EQ(refusedTwo + refusedNone + refusedTwo, ReadLogFile());
    EXPECT_EQ("", opened) << "never the machine's own COM1";
}

TEST_F(UsbPort, ARenumberingOpensTheOtherNumberReadingTheMapOnce) {
    struct Case {
        const char *entry;
        const char *opened; // "" when refused with 161
    };
    const Case cases[] = {
        {"COM9", "\\\\.\\COM9"},
        {"com12", "\\\\.\\COM12"},
        {"\\\\.\\COM9", "\\\\.\\COM9"},
        {"COM1", "\\\\.\\COM1"},
        {"COM09", ""},
        {"COM0", ""},
        {"COM9x", ""},
    };
    // The other number's own entry plays no part.
    FakeSettingSet("Ports", "COM9", "loop://");
    for (const Case &c : cases) ExpectOpen(c.entry, c.opened, 161);
    EXPECT_EQ(0u, PresentPortListings());
}

// The trace's line under the open names what the entry found at that open.
TEST_F(UsbPort, TheTraceNamesThePortAnEntryOpenedOrWhyNone) {
    Present({kFtdi, kFtdiTwin});
    const struct {
        const char *entry;
        const char *line;
    } cases[] = {
        {"usb://0403:6001?serial=B67890", "    usb        \"usb://0403:6001?serial=B67890\" is COM8\r\n"},
        {"usb://0403:6001", "    usb        \"usb://0403:6001\" is 2 serial ports present, never a guess: COM7 "
                            "usb://0403:6001?serial=A12345, COM8 usb://0403:6001?serial=B67890, not opened\r\n"},
        {"\\\\.\\COM9", "    renumbered \"\\\\\\\\.\\\\COM9\", the machine's own COM9\r\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        TraceStop();
        remove(tracePath());
        Map(c.entry);
        StartTrace(tracePath());
        std::string opened;
        uint32_t error = 0;
        const int32_t handle = Open(&opened, &error);
        EXPECT_NE(std::string::npos, CallLines().find(c.line)) << CallLines();
        CloseCommParams close = {handle};
        CloseComm32(&close);
    }
}

} // namespace
