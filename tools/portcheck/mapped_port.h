// What the check does otherwise on a port that Sevrinport.ini maps. The
// library's handle for such a port is its own, not a kernel handle: the
// checker cannot set time-outs on it, purge it or read the driver's line
// from it, so it leaves those calls out, takes the map's read time-out as
// the reads' limit, and says so. What it says of each kind is the kind's
// row of the grammar table (port_map/map_grammar.h).
#ifndef PORTCHECK_MAPPED_PORT_H
#define PORTCHECK_MAPPED_PORT_H

#include "options.h"
#include "port_map/map_grammar.h"

#include <windows.h>

#include <stdint.h>
#include <string>
#include <vector>

struct MappedPort {
    std::string settingsFile;
    bool named = false; // the map names the number: the library opens the entry or refuses it
    std::string url;    // as the map gives it; "" when the map names no such port
    bool whole = false; // the entry is there as written, not cut or missing
    unsigned line = 0;
    std::string refusal;              // why the library refuses the entry; "" when it opens it
    const MapGrammar *grammar = NULL; // the entry's kind, once it is used
    bool parses = false;
    MapEntryFacts facts = {kNoReadTimeout};
};

// The map's entry for COMn in settingsFile, read and judged as the library
// reads and judges it, and parsed by the library's own URL grammar.
MappedPort FindMappedPortIn(const std::string &settingsFile, int number);

// The same beside the loaded library.
MappedPort FindMappedPort(HMODULE library, int number);

// Why the check must not start on the port, or "" when it may: a port whose
// kind needs read_timeout_ms (socket://) would wait for ever in the first
// read that meets silence, since nothing there ends a read but the
// connection's end.
std::string StartRefusal(const MappedPort &mapped, const CheckOptions &options);

// The plan line's words, from the map's entry before anything is opened:
// what the line is set to, and how the reads end.
std::string PlannedLineText(const MappedPort &mapped, const CheckOptions &options);
std::string PlannedReadText(const MappedPort &mapped, const CheckOptions &options);

// Whether the line settings asked for reach no one through handle: on a
// port whose kind leaves them to the server (socket://), the library sends
// none.
bool LineLeftToServer(const MappedPort &mapped, int32_t handle);

// "on socket:// the line settings are the server's; 9600 8N1 was not set"
std::string LineNotSetText(const CheckOptions &options);

// The checker's rows once OpenComm32 returned handle: on the library's
// own handle, what the checker leaves out and why; on a local handle
// for a mapped number, that the library did not take the map. None for a
// local port the map does not name.
std::vector<std::string> MappedPortNotes(const MappedPort &mapped, const CheckOptions &options, int32_t handle);

// How long the reads through the library wait, as the end of a sentence
// ("within 1000 ms").
std::string ReadLimitText(const MappedPort &mapped, const CheckOptions &options, int32_t handle);

#endif
