// Ports reached over the network, one kind of device (../device/device_kind.h)
// beside the machine's own ports: the device router hands it every port
// map entry that no other kind claims, and every handle it owns.
#ifndef SEVRINPORT_NETWORK_NETWORK_DEVICE_H
#define SEVRINPORT_NETWORK_NETWORK_DEVICE_H

#include "../device/device_kind.h"
#include "com_port_option.h"
#include "network_handle.h"
#include "port_url.h"

// Network ports open at once: one for the library's port, and room for
// ports a caller closed the context away from without closing them.
const int kMaxNetworkPorts = 4;

// The device kind for a port the port map names, by an rfc2217:// or
// socket:// URL (port_url.h):
// - open connects to the URL; for rfc2217 it also negotiates the COM-PORT
//   option. kNoDevice, with the reason as the last error, when the URL does
//   not parse, the server cannot be reached or refuses the option.
// - readSettings gives the settings last confirmed (9600 8N1 at first):
//   what the port logic changes the four line settings of.
// - applySettings, for rfc2217, sends the four line settings and succeeds
//   once the server has confirmed each with the value asked; for socket,
//   the server keeps its own settings, and it succeeds without sending.
// - read waits for count bytes, or for the map's read time-out.
// - queryLineStatus gives the line errors the server reported since the
//   last query, and the bytes received and not yet read.
extern const DeviceKind kNetworkDevice;

// What a network handle is connected to and what was negotiated, for the
// trace's description of the port. False for a handle that is not an open
// network port.
struct NetworkPortState {
    char url[kMaxPortUrlLength];
    PortKind kind;
    bool comPortAccepted;      // rfc2217: the server took the COM-PORT option
    bool settingsConfirmed;    // rfc2217: the last settings sent were all confirmed
    ComPortSettings confirmed; // what the server last confirmed
};
bool DescribeNetworkPort(DeviceHandle handle, NetworkPortState *state);

// Closes every network port: the table as it is at load.
void CloseNetworkPorts();

#endif
