// The machine's own serial ports: the device kind for a device the
// platform opens by name. The device router hands it every handle that is
// not of the library's own shape, so without a port map it sees exactly
// the calls the port logic makes.
//
// local_device_win32.cpp implements it in the DLL, local_device_fake.cpp
// (a scriptable double) in the native tests; both also implement the
// thread's last error (../thread/last_error.h), which is the platform's
// whatever the device.
#ifndef SEVRINPORT_LOCAL_LOCAL_DEVICE_H
#define SEVRINPORT_LOCAL_LOCAL_DEVICE_H

#include "../device/device_kind.h"

extern const DeviceKind kLocalDevice;

// The platform's parse of a mode-command string, whatever the port.
void LocalDeviceParseMode(const char *mode, DeviceSettings *settings);

#endif
