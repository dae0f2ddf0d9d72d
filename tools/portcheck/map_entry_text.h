// What a [Ports] entry is, in words, for the checker's rows: one describer
// per scheme, so a kind of mapped port adds its row here.
#ifndef PORTCHECK_MAP_ENTRY_TEXT_H
#define PORTCHECK_MAP_ENTRY_TEXT_H

#include "network/map_entry.h"

#include <string>

// "network port, RFC 2217: server 10.0.0.5, TCP port 4001; ...", for an
// entry the library uses.
std::string DescribeMapEntry(const std::string &url);

// Why the library refuses the entry: "is empty", "does not parse: no host".
std::string MapRefusalText(const MapEntryJudgement &judgement);

#endif
