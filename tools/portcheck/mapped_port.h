// What the check does otherwise on a port that Sevrinport.ini maps to a
// network server, to the library's loopback plug (loop://) or to a
// recording (replay://). The library's handle for such a port is its own,
// not a kernel handle: the checker cannot set time-outs on it, purge it or
// read the driver's line from it, so it leaves those calls out, takes the
// map's read time-out as the reads' limit, and says so.
#ifndef PORTCHECK_MAPPED_PORT_H
#define PORTCHECK_MAPPED_PORT_H

#include "network/port_url.h"
#include "options.h"

#include <windows.h>

#include <stdint.h>
#include <string>
#include <vector>

enum MappedKind { kMappedNetwork, kMappedLoop, kMappedReplay };

struct MappedPort {
    std::string settingsFile;
    std::string url; // as the map gives it; "" when the map names no such port
    MappedKind kind = kMappedNetwork;
    bool parses = false;
    PortUrl parsed = {};        // a network port's
    uint32_t readTimeoutMs = 0; // every kind's, once it parses
};

// Whether handle is one the library made itself, and for which kind: the
// words the checker's rows use ("network", "loopback", "replay").
bool IsLibraryMadeHandle(int32_t handle);
const char *LibraryHandleKind(int32_t handle);

// The map's entry for COMn beside the loaded library, read as the library
// reads it and parsed by the library's own URL grammar.
MappedPort FindMappedPort(HMODULE library, int number);

// The checker's rows once OpenComm32 returned handle: on the library's
// network handle, what the checker leaves out and why; on a local handle
// for a mapped number, that the library did not take the map. None for a
// local port the map does not name.
std::vector<std::string> MappedPortNotes(const MappedPort &mapped, const CheckOptions &options, int32_t handle);

// How long the reads through the library wait, as the end of a sentence
// ("within 1000 ms").
std::string ReadLimitText(const MappedPort &mapped, const CheckOptions &options, int32_t handle);

#endif
