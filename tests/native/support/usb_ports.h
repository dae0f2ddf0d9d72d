// Present serial ports as a driver leaves them, for the native tests'
// machine (usb/present_ports_fake.h).
#ifndef SEVRINPORT_TESTS_NATIVE_SUPPORT_USB_PORTS_H
#define SEVRINPORT_TESTS_NATIVE_SUPPORT_USB_PORTS_H

#include "usb/present_ports.h"

// A port with its instance id, port name ("" for none) and location.
PresentPort Port(const char *instanceId, const char *portName, const char *location);
// One whose USB device is its parent (FTDI's bus, a composite device's
// interface), which has the location.
PresentPort PortOn(const char *instanceId, const char *portName, const char *parentId, const char *parentLocation);

#endif
