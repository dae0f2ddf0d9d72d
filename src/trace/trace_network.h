// What the trace adds under a call on a network port of the port map: the
// URL an open of a mapped number reached for, and what the server of an
// rfc2217 port confirmed after SetCommState32. Local ports add nothing.
#ifndef SEVRINPORT_TRACE_TRACE_NETWORK_H
#define SEVRINPORT_TRACE_TRACE_NETWORK_H

#include "../device/serial_device.h"
#include "../text/bounded_text.h"

#include <stdint.h>

// Room for a line of either kind, the URL at its longest escaped.
const size_t kNetworkRemarkSize = 2400;

// After OpenComm32 asked the device `name` for its port and got `opened`.
void AppendNetworkOpen(BoundedText *text, const char *name, DeviceHandle opened);
// After SetCommState32 on the port `handle`.
void AppendNetworkSettings(BoundedText *text, DeviceHandle handle);

#endif
