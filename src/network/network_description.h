// The network kind's entries for the trace (../device/device_kind.h): the
// label "network" and one line of text, or the label left NULL for a
// handle that is no open network port.
#ifndef SEVRINPORT_NETWORK_NETWORK_DESCRIPTION_H
#define SEVRINPORT_NETWORK_NETWORK_DESCRIPTION_H

#include "../device/serial_device.h"

// The open of url that gave opened: the URL, and whether the server took
// the COM-PORT option; for a refused open, the URL that was tried.
void DescribeNetworkOpen(const char *url, DeviceHandle opened, DeviceDescription *description);
// What the server confirmed of the settings last sent, or that a socket
// port sends none.
void DescribeNetworkSettings(DeviceHandle handle, DeviceDescription *description);

#endif
