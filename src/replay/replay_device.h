// Replayed ports, one kind of device (../device/device_kind.h):
// [Ports] COM7=replay://C:\Field\line3-trace.txt?OPTIONS makes the port
// the device of a session the trace recorded (replay_port.h plays it; the
// options are replay_options.h's). A relative path is taken against the
// library's folder (replay_path.h).
//
// - open reads and checks the whole recording and finds its session;
//   kNoDevice, with the refusal's code as the last error and a log entry
//   naming the line and why (once, and again when the reason changes), when it does not parse, holds no such session
//   or the options do not; ERROR_SHARING_VIOLATION when the trace itself
//   writes into that file, since the replay would read its own output;
//   ERROR_TOO_MANY_OPEN_FILES when every slot is taken.
// - the other operations are the replayed port's, each run outside the
//   kind's own lock, so a read that waits stops no other thread.
#ifndef SEVRINPORT_REPLAY_REPLAY_DEVICE_H
#define SEVRINPORT_REPLAY_REPLAY_DEVICE_H

#include "../device/device_kind.h"

#include <stdint.h>

// The open of a recording the trace writes into: ERROR_SHARING_VIOLATION.
const uint32_t kErrorReplayOfOwnTrace = 32;

extern const DeviceKind kReplayDevice;

// Closes every replayed port: the table as it is at load.
void CloseReplayPorts();

#endif
