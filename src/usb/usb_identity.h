// Who a present serial port is: the USB adapter's vendor and product, its
// serial number, the interface of a device with several, and where it is
// plugged in, read from what its driver wrote (usb_identity.cpp holds the
// layouts and where each is documented). The library's opens and the port
// checker's list read them the one way.
#ifndef SEVRINPORT_USB_USB_IDENTITY_H
#define SEVRINPORT_USB_USB_IDENTITY_H

#include "present_ports.h"

#include <stdint.h>

const int32_t kWholeDevice = -1;

struct UsbIdentity {
    char vendor[5];  // four upper-case hex digits; "" when the port is no USB device
    char product[5]; // the same
    // "" when the adapter reports none (CH340, many Prolific adapters).
    char serial[kDeviceIdSize];
    // A composite device's MI_xx, FTDI's channel (A is 0); kWholeDevice
    // for an adapter with one serial function that says neither.
    int32_t interfaceNumber;
    // Of the USB device itself, the parent where the port is one of its
    // functions: "Port_#0002.Hub_#0001"; "" when the platform gives none.
    char location[kLocationSize];
    // n of its port name "COMn"; 0 when it has none, or another (LPT1).
    int32_t portNumber;
};

void ReadUsbIdentity(const PresentPort &port, UsbIdentity *identity);

#endif
