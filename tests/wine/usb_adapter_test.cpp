// An unchanged caller on a USB serial adapter that the map names by what it
// is (usb://) or by another number (COMn=COMm), through the real DLL and
// Wine's own SetupAPI. The adapters are the registry's alone
// (winsupport/fake_adapters.h); the one the caller reaches leads to the
// environment's "adapter" pseudo-terminal, on either of two numbers.
#include "support/settings_kit.h"
#include "winsupport/fake_adapters.h"

#include <algorithm>
#include <string>

namespace {

// The application's number, which the map takes over: a path that leads
// nowhere, so that only the map can make it reach the adapter.
const int kAppPort = kUnmappedPort;

const FakeAdapter kAdapter = {"USB\\VID_0403&PID_6001\\A12345", kAdapterPort, "Port_#0002.Hub_#0001"};
// The same model with another serial number, on no pseudo-terminal.
const FakeAdapter kTwin = {"USB\\VID_0403&PID_6001\\B67890", kRefusedPort, "Port_#0003.Hub_#0001"};

class UsbAdapterTest : public SettingsKitTest {
protected:
    void TearDown() override {
        SetEnvironmentVariableA("SEVRINPORT_TRACE", NULL);
        SettingsKitTest::TearDown();
    }

    // The application's number mapped to entry, beside the other lines.
    void Map(const std::string &entry, const std::string &others = "") {
        WriteSettings("[Ports]\r\nCOM" + std::to_string(kAppPort) + "=" + entry + "\r\n" + others);
        ASSERT_TRUE(library_.Load(kit_ + "\\Sevrinport.dll")) << library_.error();
    }

    // OpenComm32 of the application's number; the last error after it.
    int32_t Open(DWORD *error) {
        OpenCommParams open = {kAppPort, 0, 0, 0};
        SetLastError(0);
        const int32_t handle = dll().OpenComm32(&open);
        *error = GetLastError();
        return handle;
    }

    void Close(int32_t handle) {
        CloseCommParams close = {handle};
        EXPECT_NE(0, dll().CloseComm32(&close));
    }

    // Bytes written through the library come out at the adapter's far end,
    // and the far end's come back: it is the adapter, not another port.
    void ExpectReachesTheAdapter(int32_t handle) {
        ASSERT_GT(handle, 0);
        // A kernel handle: every call goes to the machine's own port.
        EXPECT_EQ(0, handle & 3) << handle;
        ScopedHandle farEnd(OpenPortDirectly(kAdapterFarPort));
        ASSERT_TRUE(farEnd.valid());
        ASSERT_TRUE(ResetLine(farEnd.get()));
        // A pty keeps what an earlier open left in it.
        ASSERT_TRUE(ResetLine(LongToHandle(handle)));
        CommStateParams state = {9600, 'n', 8, 1, 0};
        EXPECT_NE(0, dll().SetCommState32(&state));
        dll().WriteBuff32("ping");
        CommIoParams write = {handle, 0, 4, 0, 0};
        EXPECT_EQ(4, dll().WriteComm32(&write));
        EXPECT_EQ("ping", ReceiveBytes(farEnd.get(), 4, 2000));
        ASSERT_TRUE(SendBytes(farEnd.get(), "pong", 4));
        CommIoParams read = {handle, 0, 4, 0, 0};
        EXPECT_EQ(4, dll().ReadComm32(&read));
        char got[4] = "";
        dll().ReadBuff32(got);
        EXPECT_EQ("pon", std::string(got, 3));
    }

    PluggedAdapters adapters_;
};

TEST_F(UsbAdapterTest, ReachesTheAdapterBySerialThenAgainAfterItMoved) {
    const std::string trace = scratch_.path() + "\\trace.txt";
    SetEnvironmentVariableA("SEVRINPORT_TRACE", trace.c_str());
    ASSERT_TRUE(adapters_.Plug(kAdapter));
    Map("usb://0403:6001?serial=a12345");
    DWORD error = 0;
    int32_t handle = Open(&error);
    ExpectReachesTheAdapter(handle);
    Close(handle);

    // Out, and looked for at the open: not there.
    ASSERT_TRUE(UnplugAdapter(kAdapter));
    EXPECT_EQ(-1, Open(&error));
    EXPECT_EQ(2u, error);
    // Into another socket: another number, the same device, the same file.
    ASSERT_TRUE(adapters_.Replug(kAdapter, kAdapterReplugPort));
    handle = Open(&error);
    ExpectReachesTheAdapter(handle);
    Close(handle);
    EXPECT_NE(std::string::npos, LogContent().find(" is refused with error 2, ")) << LogContent();

    // Each open looked again: the trace names the number each reached.
    library_.Unload();
    std::string lines;
    ASSERT_TRUE(ReadWholeFile(trace, &lines));
    const std::string opened = "    usb        \"usb://0403:6001?serial=a12345\" is COM";
    const size_t first = lines.find(opened + std::to_string(kAdapterPort) + "\r\n");
    EXPECT_NE(std::string::npos, first) << lines;
    EXPECT_NE(std::string::npos, lines.find(opened + std::to_string(kAdapterReplugPort) + "\r\n", first)) << lines;
}

TEST_F(UsbAdapterTest, RefusedWhenNoneOrSeveralMatchAndToldOnceForWhatIsPresent) {
    const std::string key = "COM" + std::to_string(kAppPort);
    const std::string refused = "  OpenComm32 of " + key + " is refused with error ";
    ASSERT_TRUE(adapters_.Plug(kAdapter));
    ASSERT_TRUE(adapters_.Plug(kTwin));
    Map("usb://0403:6001");
    DWORD error = 0;
    EXPECT_EQ(-1, Open(&error));
    EXPECT_EQ(161u, error);
    EXPECT_EQ(-1, Open(&error));
    const std::string twoMatch = refused + "161, never the machine's own " + key +
                                 ": usb://0403:6001 is 2 serial ports present, never a guess: COM" +
                                 std::to_string(kAdapterPort) + " usb://0403:6001?serial=A12345, COM" +
                                 std::to_string(kRefusedPort) + " usb://0403:6001?serial=B67890\r\n";
    EXPECT_EQ(twoMatch, LogContent());

    // Unplugged: no match, told again since what is present changed.
    ASSERT_TRUE(UnplugAdapter(kTwin));
    ASSERT_TRUE(UnplugAdapter(kAdapter));
    EXPECT_EQ(-1, Open(&error));
    EXPECT_EQ(2u, error);
    EXPECT_EQ(-1, Open(&error));
    const std::string log = LogContent();
    EXPECT_EQ(twoMatch + refused + "2, never the machine's own " + key +
                  ": usb://0403:6001 is no serial port present (present: none)\r\n",
              log);
}

// A CDC port its driver puts in the Modem class is a serial port by its
// COM-port interface alone, and present only while that is linked.
TEST_F(UsbAdapterTest, AModemClassPortIsFoundByItsComPortInterface) {
    FakeAdapter cdc = {"USB\\VID_2341&PID_0043\\8553130363", kAdapterPort, "Port_#0001.Hub_#0002"};
    cdc.modem = true;
    ASSERT_TRUE(adapters_.Plug(cdc));
    Map("usb://2341:0043?serial=8553130363");
    DWORD error = 0;
    const int32_t handle = Open(&error);
    ExpectReachesTheAdapter(handle);
    Close(handle);
    ASSERT_TRUE(UnlinkAdapter(cdc));
    EXPECT_EQ(-1, Open(&error));
    EXPECT_EQ(2u, error);
}

// The map is read once: the other number's own entry plays no part.
TEST_F(UsbAdapterTest, ANumberRenamedOpensTheMachinesOwnPortOfTheOther) {
    const std::string other = "COM" + std::to_string(kAdapterReplugPort);
    for (const std::string &entry : {other, "\\\\.\\com" + std::to_string(kAdapterReplugPort)}) {
        SCOPED_TRACE(entry);
        Map(entry, other + "=loop://\r\n");
        DWORD error = 0;
        const int32_t handle = Open(&error);
        ExpectReachesTheAdapter(handle);
        Close(handle);
        library_.Unload();
    }
}

// COM2=COM9 as a technician writes it: the application's COM2 is the
// machine's COM9, a number that leads nowhere here (its settings calls
// fail), not COM2's own cable.
TEST_F(UsbAdapterTest, Com2MappedToCom9OpensCom9) {
    WriteSettings("[Ports]\r\nCOM2=COM9\r\n");
    ASSERT_TRUE(library_.Load(kit_ + "\\Sevrinport.dll")) << library_.error();
    OpenCommParams open = {kCablePort, 0, 0, 0};
    const int32_t handle = dll().OpenComm32(&open);
    ASSERT_GT(handle, 0);
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    SetLastError(0);
    EXPECT_FALSE(GetCommState(LongToHandle(handle), &dcb));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INVALID_FUNCTION), GetLastError());
    Close(handle);
}

} // namespace
