// The settings an rfc2217 server's line has now, asked without changing
// them (each setting's request with the value 0): the port checker's look
// at a mapped port, beside the eight calls.
#ifndef SEVRINPORT_NETWORK_SERVER_SETTINGS_QUERY_H
#define SEVRINPORT_NETWORK_SERVER_SETTINGS_QUERY_H

#include "../device/serial_device.h"
#include "com_port_option.h"

// 1 and the four settings in the option's coding, once the server has told
// all four within the port's connect time-out; 0 with the reason as the
// thread's last error (6 for a handle that is no open rfc2217 port).
int32_t QueryServerSettings(DeviceHandle handle, ComPortSettings *current);

#endif
