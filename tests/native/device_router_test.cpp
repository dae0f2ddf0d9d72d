// Which kind of device a handle reaches. Every handle of a kernel's shape,
// the pseudo-handles, and a handle of the library's own shape that no kind
// made, go to the machine's own port untouched; a network-shaped handle
// with no connection behind it is refused by the network kind and never
// handed to the platform.
#include "support/trace_test.h"

#include "device/library_handle.h"
#include "loop/loop_device.h"
#include "network/network_connection.h"
#include "network/socket_link_fake.h"
#include "oracles/recording.h"
#include "replay/replay_device.h"

#include <string>

namespace {

class DeviceRouter : public PortTest {};

TEST_F(DeviceRouter, HandlesNoKindMadeReachTheMachinesOwnPortAsGiven) {
    const int32_t handles[] = {
        100,                               // a kernel handle
        -1,                                // no device
        -2,                                // a pseudo-handle, low bits set
        7,                                 // the library's shape, no kind's
        static_cast<int32_t>(0x3e0000f3u), // another top nibble than the network tag's
        static_cast<int32_t>(0x5f000003u), // and another
    };
    for (const int32_t handle : handles) {
        SCOPED_TRACE(handle);
        ResetLibraryState();
        CommIoParams read = {handle, 0, 1, kSentinel, 0};
        FakeDeviceFeed("x", 1);
        EXPECT_EQ(1, ReadComm32(&read));
        CloseCommParams close = {handle};
        EXPECT_EQ(1, CloseComm32(&close));
        ASSERT_EQ(2, g_fakeDevice.callCount);
        EXPECT_EQ(handle, g_fakeDevice.calls[0].handle);
        EXPECT_EQ(handle, g_fakeDevice.calls[1].handle);
    }
}

TEST_F(DeviceRouter, NetworkShapedHandlesWithoutAConnectionAreRefusedAsBadHandles) {
    CloseNetworkPorts();
    const int32_t handles[] = {LibraryHandle(kNetworkHandleTag, 0, 0), LibraryHandle(kNetworkHandleTag, 0xfff00, 3)};
    for (const int32_t handle : handles) {
        SCOPED_TRACE(handle);
        ResetLibraryState();
        CommIoParams read = {handle, 0, 1, kSentinel, 0};
        EXPECT_EQ(-1, ReadComm32(&read));
        EXPECT_EQ(6u, g_fakeDevice.lastError); // ERROR_INVALID_HANDLE
        CloseCommParams close = {handle};
        EXPECT_EQ(0, CloseComm32(&close));
        EXPECT_EQ(0, g_fakeDevice.callCount);
    }
}

// The port map's rows, through the eight calls: an entry of each kind opens
// a handle of that kind's tag (bits 28..30: loop 1, replay 2, network 4),
// which every later call takes back to the same kind, and the trace names
// the kind that opened it. An entry no row claims opens nothing.
class MappedKinds : public TraceTest {
protected:
    void SetUp() override {
        TraceTest::SetUp();
        FakeLinkReset();
    }
    void TearDown() override {
        CloseLoopPorts();
        CloseReplayPorts();
        CloseNetworkPorts();
        TraceTest::TearDown();
    }
};

TEST_F(MappedKinds, AnEntryOfEachKindOpensThatKindsHandleAndItsCallsGoThere) {
    oracle::Recording recording;
    recording.Open(3, 96).Write("W").Read("ok").Close(96);
    ASSERT_TRUE(recording.SaveAs("router.txt"));
    const struct {
        const char *entry;
        int32_t tag;       // 0: refused, no handle
        const char *label; // in the trace under the open, by its kind
    } cases[] = {
        {"loop://", 1, "    loop       \"loop://\""},
        {"replay://router.txt", 2, "    replay     \""},
        {"socket://127.0.0.1:4001", 4, "    network    \"socket://127.0.0.1:4001\""},
        {"lop://", 0, "    mapped     \"lop://\", not opened"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.entry);
        TraceStop();
        remove(tracePath());
        ResetLibraryState();
        FakeSettingsText(("[Ports]\nCOM3=" + std::string(c.entry) + "\n").c_str());
        StartTrace(tracePath());
        OpenCommParams open = {3, 0, 0, 0};
        const int32_t handle = OpenComm32(&open);
        EXPECT_NE(std::string::npos, CallLines().find(c.label)) << CallLines();
        EXPECT_EQ(0, FakeDeviceCalls(kFakeOpen)); // never the machine's own port
        if (c.tag == 0) {
            EXPECT_EQ(-1, handle);
            EXPECT_EQ(161u, ThreadLastError());
            continue;
        }
        ASSERT_TRUE(IsLibraryHandle(handle)) << handle;
        EXPECT_EQ(c.tag, LibraryHandleTag(handle));
        // The write and the close reach the kind that opened, not the
        // machine's own port.
        WriteBuff32("W");
        CommIoParams write = {handle, 0, 1, kSentinel, 0};
        EXPECT_EQ(1, WriteComm32(&write));
        CloseCommParams close = {handle};
        EXPECT_EQ(1, CloseComm32(&close));
        EXPECT_EQ(0, g_fakeDevice.callCount);
    }
}

// A handle of each kind's tag with no port behind it is refused by that
// kind (-1, error 6, nothing handed to the platform); one of a tag no kind
// has goes to the machine's own port, which refuses it as any other.
TEST_F(MappedKinds, AHandleOfEachTagMeetsItsKind) {
    const struct {
        int32_t tag;
        bool kinds; // a kind has the tag
    } tags[] = {{1, true}, {2, true}, {3, false}, {4, true}, {5, false}, {6, false}, {7, false}};
    for (const auto &t : tags) {
        SCOPED_TRACE(t.tag);
        ResetLibraryState();
        const int32_t handle = LibraryHandle(t.tag, 0x123456, 1);
        CommIoParams read = {handle, 0, 1, kSentinel, 0};
        FakeDeviceFeed("x", 1);
        const int32_t result = ReadComm32(&read);
        if (t.kinds) {
            EXPECT_EQ(-1, result);
            EXPECT_EQ(6u, g_fakeDevice.lastError); // ERROR_INVALID_HANDLE
            EXPECT_EQ(0, g_fakeDevice.callCount);
        } else {
            EXPECT_EQ(1, result);
            ASSERT_EQ(1, g_fakeDevice.callCount);
            EXPECT_EQ(handle, g_fakeDevice.calls[0].handle);
        }
    }
}

} // namespace
