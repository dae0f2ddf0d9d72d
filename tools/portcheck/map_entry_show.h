// portcheck show N on a number that Sevrinport.ini [Ports] maps: the
// library opens the entry, never the machine's own port, so the checker
// shows the entry as the library reads it, connects through the library,
// and says what can be known of the line there.
#ifndef PORTCHECK_MAP_ENTRY_SHOW_H
#define PORTCHECK_MAP_ENTRY_SHOW_H

#include "mapped_port.h"
#include "options.h"

// Returns the exit status: 0 the port answered, 1 the entry is refused
// or the server does not answer, 3 the library could not be loaded.
int ShowMappedPort(const CheckOptions &options, const MappedPort &mapped);

#endif
