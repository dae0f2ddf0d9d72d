// Whether a COM port opens right now, asked the way the library opens it
// (read and write, exclusive) and closed again at once: nothing is written
// and no setting is changed.
#ifndef PORTCHECK_PORT_PROBE_H
#define PORTCHECK_PORT_PROBE_H

#include <string>

// "free", "in use: ..." or "cannot open: ..." with the platform's message;
// a port that opens but answers no serial call says so.
std::string OpensNow(int number);

#endif
