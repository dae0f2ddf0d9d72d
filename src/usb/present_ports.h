// The serial ports the machine has now, as its device manager lists them:
// the devices of the Ports class and those that offer the COM-port
// interface (a CDC modem, for instance), each once. For each, what its
// driver wrote of it; usb_identity.h reads who it is from that.
//
// present_ports_win32.cpp asks SetupAPI, loaded only when first asked;
// present_ports_fake.cpp hands the native tests the ports they set.
#ifndef SEVRINPORT_USB_PRESENT_PORTS_H
#define SEVRINPORT_USB_PRESENT_PORTS_H

#include <stddef.h>

// A device instance id, its terminating zero included (MAX_DEVICE_ID_LEN).
const size_t kDeviceIdSize = 201;
const size_t kLocationSize = 128;
const size_t kPortNameSize = 16;
// As many serial ports as a machine with two 16-port cards has; a listing
// past it keeps the first ones and says how many there were.
const size_t kMaxPresentPorts = 32;

struct PresentPort {
    char instanceId[kDeviceIdSize];   // "USB\VID_2341&PID_0043\8553130363"
    char hardwareId[kDeviceIdSize];   // the first, most specific, of its hardware ids
    char friendlyName[kLocationSize]; // "USB Serial Port (COM7)"
    char location[kLocationSize];     // its location information: "Port_#0002.Hub_#0001"
    char portName[kPortNameSize];     // Device Parameters\PortName: "COM7"; "" when missing
    // Its parent device's, "" where the platform names none.
    char parentId[kDeviceIdSize];
    char parentLocation[kLocationSize];
};

// Fills up to capacity ports and returns how many are present, which may
// be more. 0 when the machine's device manager cannot be asked. Leaves the
// thread's last error as it was.
size_t ListPresentPorts(PresentPort *ports, size_t capacity);

#endif
