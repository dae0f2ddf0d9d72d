// The settings an rfc2217 server's line has now, asked without changing
// them (each setting's request with the value 0): the port checker's look
// at a mapped port, beside the eight calls. The checker binds the DLL and
// cannot reach its connections, so it links this room's connect and query
// code, and asks over a connection of its own.
#ifndef SEVRINPORT_NETWORK_SERVER_SETTINGS_QUERY_H
#define SEVRINPORT_NETWORK_SERVER_SETTINGS_QUERY_H

#include "../device/serial_device.h"
#include "com_port_option.h"

// 1 and the four settings in the option's coding, once the server has told
// all four within the port's connect time-out; 0 with the reason as the
// thread's last error (6 for a handle that is no open rfc2217 port).
int32_t QueryServerSettings(DeviceHandle handle, ComPortSettings *current);

// Connects to url as the library's open does (the same negotiation, by
// the URL's connect time-out), asks as QueryServerSettings does, and
// closes. 0 and the four settings, or the error that stopped it: 161 for
// a URL that does not parse or is no rfc2217 URL, 58 for a peer that
// sends its requests back (a raw TCP port), 4 with no free slot.
uint32_t AskServerSettingsAt(const char *url, ComPortSettings *current);

#endif
