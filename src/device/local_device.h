// The machine's own serial ports: the operations of serial_device.h for a
// device the platform opens by name. The device router (device_router.cpp)
// hands them every handle that is not a network port's, so without a port
// map they see exactly the calls the port logic makes.
//
// serial_device_win32.cpp implements them in the DLL, serial_device_fake.cpp
// in the native tests; both also implement the last-error pair of
// serial_device.h, which is the thread's whatever the device.
#ifndef SEVRINPORT_DEVICE_LOCAL_DEVICE_H
#define SEVRINPORT_DEVICE_LOCAL_DEVICE_H

#include "serial_device.h"

DeviceHandle LocalDeviceOpen(const char *name);
int32_t LocalDeviceClose(DeviceHandle handle);
void LocalDeviceParseMode(const char *mode, DeviceSettings *settings);
int32_t LocalDeviceReadSettings(DeviceHandle handle, DeviceSettings *settings);
int32_t LocalDeviceApplySettings(DeviceHandle handle, const DeviceSettings *settings);
int32_t LocalDeviceWrite(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written);
int32_t LocalDeviceRead(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received);
int32_t LocalDeviceQueryLineStatus(DeviceHandle handle, LineStatus *status);

#endif
