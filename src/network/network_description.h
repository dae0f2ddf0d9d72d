// What a network port tells of itself: its state, and from it the network
// kind's entries for the trace (../device/device_kind.h), the label
// "network" and one line of text, or the label left NULL for a handle that
// is no open network port.
#ifndef SEVRINPORT_NETWORK_NETWORK_DESCRIPTION_H
#define SEVRINPORT_NETWORK_NETWORK_DESCRIPTION_H

#include "../device/serial_device.h"
#include "com_port_option.h"
#include "port_url.h"

// What a network handle is connected to and what was negotiated. False
// for a handle that is not an open network port.
struct NetworkPortState {
    char url[kMaxPortUrlLength];
    PortKind kind;
    bool comPortAccepted;      // rfc2217: the server took the COM-PORT option
    bool settingsConfirmed;    // rfc2217: the last settings sent were all confirmed
    ComPortSettings confirmed; // what the server last confirmed
    uint8_t confirmedMask;     // bit n-1: setting n answered since the last request
};
bool DescribeNetworkPort(DeviceHandle handle, NetworkPortState *state);

// The open of url that gave opened: the URL, and whether the server took
// the COM-PORT option; for a refused open, the URL that was tried and, by
// the code it was refused with, why: a peer that sent the library's own
// requests back (a raw TCP port given an rfc2217:// URL), or every network
// port in use.
void DescribeNetworkOpen(const char *url, DeviceHandle opened, uint32_t refusal, DeviceDescription *description);
// What the server confirmed of the settings last sent, or that a socket
// port sends none.
void DescribeNetworkSettings(DeviceHandle handle, DeviceDescription *description);

#endif
