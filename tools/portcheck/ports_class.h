// What the Ports device class (SetupAPI) knows of each COM port: the
// devices that the machine's drivers registered as ports and that are
// present now.
#ifndef PORTCHECK_PORTS_CLASS_H
#define PORTCHECK_PORTS_CLASS_H

#include "usb_identity.h"

#include <map>
#include <string>

struct PortsClassEntry {
    std::string friendlyName; // "USB Serial Port (COM3)"
    std::string hardwareId;   // the first, most specific, of its hardware ids
    std::string instanceId;
    UsbIdentity usb;
};

// Keyed by the number of the port's "PortName"; parallel ports left out.
std::map<int, PortsClassEntry> PortsClassDevices();

#endif
