// Vendor id, product id and serial number of a USB serial adapter, read from
// the device ids the platform gives it.
#ifndef PORTCHECK_USB_IDENTITY_H
#define PORTCHECK_USB_IDENTITY_H

#include <string>

struct UsbIdentity {
    std::string vendor;  // four hex digits, "" when not a USB device
    std::string product; // four hex digits
    std::string serial;  // "" when the adapter has none the platform shows
};

// From the port's device instance id ("USB\VID_2341&PID_0043\8553130363",
// or FTDI's "FTDIBUS\VID_0403+PID_6001+A600ABCDA\0000") and, for one
// interface of a composite device ("...&MI_00\6&1f2e...&0"), that of its
// parent, which carries the serial number.
UsbIdentity UsbIdentityOf(const std::string &instanceId, const std::string &parentInstanceId);

#endif
