// Which kind of device a handle reaches. Every handle of a kernel's shape,
// the pseudo-handles, and a handle of the library's own shape that no kind
// made, go to the machine's own port untouched; a network-shaped handle
// with no connection behind it is refused by the network kind and never
// handed to the platform.
#include "support/port_test.h"

#include "network/network_connection.h"
#include "device/library_handle.h"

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

} // namespace
