// The far end of the cable, served from its own thread: it drains what the
// port under test sends, or feeds it a stream of known bytes on request.
#ifndef SEVRINPORT_BENCH_FAR_END_H
#define SEVRINPORT_BENCH_FAR_END_H

#include <windows.h>

// Byte k of every fed stream; never 0, so a staged copy stops only at its end.
inline unsigned char StreamByte(unsigned long k) { return static_cast<unsigned char>(1 + k % 251); }

bool FarEndStart(HANDLE farPort);
// Quiet: the far end neither reads nor writes.
void FarEndIdle();
void FarEndDrain();
// Sends `bytes` bytes of the stream, counted from 0, in 1024-byte writes.
void FarEndFeed(unsigned long bytes);
// Waits until the last requested feed is written; false on a write failure.
bool FarEndFeedDone(DWORD waitMs);
void FarEndStop();

#endif
