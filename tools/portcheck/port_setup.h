// What the checker does to a port handle itself: the library sets no
// time-outs, so without these a read could wait for ever.
#ifndef PORTCHECK_PORT_SETUP_H
#define PORTCHECK_PORT_SETUP_H

#include "options.h"
#include "winsupport/serial_line.h"

#include <windows.h>

#include <string>

// The asked-for line in the platform's codes, as the far end is set to it
// and as the driver's record is held against it.
LineSettings AskedLine(const CheckOptions &options);

// Reads and writes end after the line time of their bytes plus timeoutMs.
bool ApplyTimeouts(HANDLE port, const CheckOptions &options, std::string *done, DWORD *error);

// Drops whatever waits in the input queue from before the check.
bool DropStaleInput(HANDLE port, DWORD *error);

// What the driver now holds for the line, in words.
std::string DescribeLine(HANDLE port);

// The far end of a pair: opened, set and timed by the checker alone.
HANDLE OpenFarEnd(int port, const CheckOptions &options, std::string *problem);

#endif
