// Loopback ports inside the library, one kind of device
// (../device/device_kind.h): [Ports] COM7=loop:// is a plug that hands
// back every byte written, in order, with nothing behind it.
//
// - open takes the entry (loop_entry.h); kNoDevice, with
//   ERROR_BAD_PATHNAME, for one that does not parse, and
//   ERROR_TOO_MANY_OPEN_FILES when every slot is taken.
// - applySettings takes every setting, as a local port that can do them
//   all; readSettings gives them back (9600 8N1 at first).
// - write takes what fits in the queue's free space (4096 bytes, as a
//   driver's input queue, ../device/byte_queue.h) and reports that
//   count, fewer than asked when it is full, as a local port whose write
//   time-out ended the write; the trace is told (describeWrite).
// - read waits for count bytes, or for the entry's read time-out; another
//   thread's write or a close ends the wait. Calls of several threads meet
//   under one lock, never held across the wait.
// - queryLineStatus reports no line errors and the bytes waiting.
#ifndef SEVRINPORT_LOOP_LOOP_DEVICE_H
#define SEVRINPORT_LOOP_LOOP_DEVICE_H

#include "../device/device_kind.h"

#include <stdint.h>

extern const DeviceKind kLoopDevice;

// Closes every loopback port: the table as it is at load. A read still
// waiting on one fails.
void CloseLoopPorts();

#endif
