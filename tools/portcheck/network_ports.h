// The ports that Sevrinport.ini, beside the library, maps: section [Ports],
// keys COMn, values of every kind the grammar table knows
// ("rfc2217://host:port", "loop://"). Whether one answers is asked of the
// library itself.
#ifndef PORTCHECK_NETWORK_PORTS_H
#define PORTCHECK_NETWORK_PORTS_H

#include "winsupport/dialog_watcher.h"
#include "winsupport/sevrinport_binding.h"

#include <windows.h>

#include <string>
#include <vector>

struct NetworkPort {
    std::string key; // as written in the file
    int number = 0;  // 0 when the key is no COMn name the library opens (COM1 and above)
    std::string url;
    unsigned line = 0;
    std::string refusal; // why the library refuses the entry; "" when it uses it
};

// Whether the file is there; asked before any profile call, as the library
// asks before it reads one.
bool SettingsFileExists(const std::string &settingsFile);

// The [Ports] entries the library reads, in the order of the file: the
// first copy of each key in the first [Ports] section; none when there is
// no file, or one the library cannot read.
std::vector<NetworkPort> ReadNetworkPorts(const std::string &settingsFile);

// The entry for COMn as the library reads it when it opens the number (the
// key without case, as long as the library reads it); "" when there is none.
std::string MappedUrlOf(const std::string &settingsFile, int number);

// OpenComm32 on the number and, when it opened, CloseComm32 at once; what
// the two calls said, with any dialog they raised, and whether the handle
// was the library's own for the kind of entry or, from a library that does
// not read the map, a local port's. *answered, when asked for, says
// whether the library's own handle came back.
std::string AnswerThroughLibrary(const SevrinportCalls &calls, DialogWatcher &dialogs, int number,
                                 const std::string &entry, bool *answered = NULL);

#endif
