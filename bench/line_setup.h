// Read time-outs for the timed calls; the known line state every run
// starts from (ResetLine) is the Wine tier's.
#ifndef SEVRINPORT_BENCH_LINE_SETUP_H
#define SEVRINPORT_BENCH_LINE_SETUP_H

#include <windows.h>

#include "support/serial_line.h"

// Reads return at once with whatever is waiting, possibly nothing.
bool SetImmediateReads(HANDLE port);
// Reads wait up to waitMs for the first byte, then return what is there.
bool SetWaitingReads(HANDLE port, DWORD waitMs);

#endif
