// Puts a port's line into a known state. A pseudo-terminal keeps its
// settings from one open to the next, so whatever an earlier program left
// (XON/XOFF would swallow bytes 0x11 and 0x13) is undone first.
#ifndef SEVRINPORT_BENCH_LINE_SETUP_H
#define SEVRINPORT_BENCH_LINE_SETUP_H

#include <windows.h>

// 9600 8N1, no flow control, queues purged; false if the port refuses.
bool ResetLine(HANDLE port);

// Reads return at once with whatever is waiting, possibly nothing.
bool SetImmediateReads(HANDLE port);
// Reads wait up to waitMs for the first byte, then return what is there.
bool SetWaitingReads(HANDLE port, DWORD waitMs);

#endif
