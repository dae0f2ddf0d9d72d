// Ports reached over the network, behind the same device operations as the
// machine's own ports (../device/serial_device.h): the device router hands
// every handle that IsNetworkHandle claims to these, and every other one to
// the local device.
#ifndef SEVRINPORT_NETWORK_NETWORK_DEVICE_H
#define SEVRINPORT_NETWORK_NETWORK_DEVICE_H

#include "../device/serial_device.h"
#include "com_port_option.h"
#include "network_handle.h"
#include "port_url.h"

// Network ports open at once: one for the library's port, and room for
// ports a caller closed the context away from without closing them.
const int kMaxNetworkPorts = 4;

// Connects to the port map's URL; for rfc2217 also negotiates the COM-PORT
// option. kNoDevice, with the reason as the last error, when the URL does
// not parse, the server cannot be reached or refuses the option.
DeviceHandle NetworkDeviceOpen(const char *url);
int32_t NetworkDeviceClose(DeviceHandle handle);
// The settings last confirmed (9600 8N1 at first): what the port logic
// changes the four line settings of.
int32_t NetworkDeviceReadSettings(DeviceHandle handle, DeviceSettings *settings);
// rfc2217: sends the four line settings and succeeds once the server has
// confirmed each with the value asked. socket: the server keeps its own
// settings; succeeds without sending.
int32_t NetworkDeviceApplySettings(DeviceHandle handle, const DeviceSettings *settings);
int32_t NetworkDeviceWrite(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written);
// Waits for count bytes, or for the map's read time-out.
int32_t NetworkDeviceRead(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received);
// The line errors the server reported since the last query, and the bytes
// received and not yet read.
int32_t NetworkDeviceQueryLineStatus(DeviceHandle handle, LineStatus *status);

// What a network handle is connected to and what was negotiated, for the
// trace and the port checker. False for a handle that is not an open
// network port.
struct NetworkPortState {
    char url[kMaxPortUrlLength];
    PortKind kind;
    uint32_t readTimeoutMs;    // kNoReadTimeout when none
    bool comPortAccepted;      // rfc2217: the server took the COM-PORT option
    bool settingsConfirmed;    // rfc2217: the last settings sent were all confirmed
    ComPortSettings confirmed; // what the server last confirmed
    uint8_t modemState;        // the server's last modem-state notification
    uint32_t failure;          // the error the connection failed with, 0 while it works
};
bool DescribeNetworkPort(DeviceHandle handle, NetworkPortState *state);

// Closes every network port: the table as it is at load.
void CloseNetworkPorts();

#endif
