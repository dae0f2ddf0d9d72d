#include <gtest/gtest.h>

#include "sevrinport.h"
#include "device/fake_serial_device.h"
#include "diag/dialog_recorder.h"
#include "frame/port_context.h"

TEST(OpenClose, FirstOpenFormatsDeviceNamespaceName) {
    ResetPortContext();
    FakeDeviceReset();
    DialogRecorderReset();
    OpenCommParams p = {7, 0, 0, 0};
    EXPECT_EQ(100, OpenComm32(&p));
    EXPECT_STREQ("\\\\.\\COM7", g_fakeDevice.openedName);
    EXPECT_EQ(0, FakeDeviceCalls(kFakeClose));
}
