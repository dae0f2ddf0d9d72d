// What a [Ports] entry is, in words, for the checker's rows: each kind's
// own words, from its row of the grammar table (port_map/map_grammar.h).
#ifndef PORTCHECK_MAP_ENTRY_TEXT_H
#define PORTCHECK_MAP_ENTRY_TEXT_H

#include "port_map/map_entry.h"

#include <stdint.h>
#include <string>

// "network port, RFC 2217: server 10.0.0.5, TCP port 4001; ...", for an
// entry the library uses.
std::string DescribeMapEntry(const std::string &url);

// Why the library refuses the entry: "is empty", "does not parse: no host".
std::string MapRefusalText(const MapEntryJudgement &judgement);

// Whether handle is one the library made itself, by the shape every such
// handle has; a kernel handle (the machine's own port) never has it.
bool IsLibraryMadeHandle(int32_t handle);
// The checker's word for the handle an entry's kind hands out ("network",
// "loopback", "replay"), or "library's own" for an entry of no kind.
// Whether the entry's kind opens the machine's own port (usb://, COMm),
// whose handle is a kernel one.
bool OpensMachinesOwnPort(const std::string &entry);
std::string HandleWordOf(const std::string &entry);

#endif
