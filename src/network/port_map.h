// The [Ports] section of the settings file: which COM numbers are network
// ports, one key per number, for instance COM3=rfc2217://10.0.0.5:4001.
#ifndef SEVRINPORT_NETWORK_PORT_MAP_H
#define SEVRINPORT_NETWORK_PORT_MAP_H

#include <stddef.h>

extern const char kPortMapSection[];

// The URL the map gives the device the port logic names ("\\.\COM3" is
// key COM3); false, with url empty, when the map does not name it. Read
// afresh each time, so an edit counts at the next open.
bool MappedPortUrl(const char *deviceName, char *url, size_t size);

#endif
