// The settings a port the library plays itself starts with, before any
// SetCommState32: 9600 8N1, binary, the usual XON and XOFF characters.
#ifndef SEVRINPORT_DEVICE_STARTING_SETTINGS_H
#define SEVRINPORT_DEVICE_STARTING_SETTINGS_H

#include "serial_device.h"

#include <string.h>

inline DeviceSettings StartingDeviceSettings() {
    DeviceSettings s;
    memset(&s, 0, sizeof s);
    s.length = kDeviceSettingsLength;
    s.baudRate = 9600;
    s.flags = 1; // fBinary, as the platform requires
    s.byteSize = 8;
    s.xonChar = 0x11;
    s.xoffChar = 0x13;
    return s;
}

#endif
