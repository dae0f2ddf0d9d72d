// What the driver holds beside what SetCommState32 was asked for. A driver
// may report success and keep other settings (a pseudo-terminal keeps 8N1);
// on real hardware that is the very fault a technician looks for.
#ifndef PORTCHECK_SETTINGS_CHECK_H
#define PORTCHECK_SETTINGS_CHECK_H

#include "options.h"

#include <windows.h>

#include <string>

// A sentence naming each of baud rate, data bits, parity and stop bits that
// the driver holds otherwise than asked, or "" when it holds them all (or
// cannot say: the row that reads the line back shows that).
std::string SettingsNotTaken(HANDLE port, const CheckOptions &asked);

#endif
