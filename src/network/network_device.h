// Ports reached over the network, one kind of device (../device/device_kind.h)
// beside the machine's own ports: the device router hands it every port
// map entry that no other kind claims, and every handle of the library's shape
// with its tag (../device/library_handle.h).
//
// - open connects to the URL (port_url.h); for rfc2217 it also negotiates
//   the COM-PORT option. kNoDevice, with the reason as the last error, when
//   the URL does not parse, the server cannot be reached or refuses the
//   option.
// - readSettings gives the settings last confirmed (9600 8N1 at first):
//   what the port logic changes the four line settings of.
// - applySettings, for rfc2217, sends the four line settings and succeeds
//   once the server has confirmed each with the value asked; for socket,
//   the server keeps its own settings, and it succeeds without sending.
// - read waits for count bytes, or for the map's read time-out.
// - queryLineStatus gives the line errors the server reported since the
//   last query, and the bytes received and not yet read.
#ifndef SEVRINPORT_NETWORK_NETWORK_DEVICE_H
#define SEVRINPORT_NETWORK_NETWORK_DEVICE_H

#include "../device/device_kind.h"

extern const DeviceKind kNetworkDevice;

#endif
