// The [Ports] section of the settings file: which COM numbers are mapped
// ports, one key per number, an entry of any kind the grammar table
// (map_grammar.h) knows: COM3=rfc2217://10.0.0.5:4001, COM7=loop://.
#ifndef SEVRINPORT_PORT_MAP_PORT_MAP_H
#define SEVRINPORT_PORT_MAP_PORT_MAP_H

#include <stddef.h>

// Whether the map names the device the port logic opens ("\\.\COM3" is key
// COM3), and the entry it gives. An entry the library cannot use (empty,
// too long, of no kind, not in its kind's grammar, a file that cannot be
// read) still names the device, with the entry when it is whole and ""
// otherwise, neither of which any device opens: the open is refused, never
// sent to the local port, and the log says why, once. A number of 0 or
// below is no key of the map and never looked up. Read afresh each time,
// so an edit counts at the next open.
bool MappedPortUrl(const char *deviceName, char *url, size_t size);

#endif
