// A replayed port: the device operations of ../device/serial_device.h over
// a recorded session (replay_script.h), for a device kind to hand its
// handles to. Several threads may call at once: the script is kept under
// one lock, and a read that waits (for bytes another thread's write will
// send, for a recorded gap, or on a silent device) lets go of it while it
// waits, bounded by the read time-out when one is given.
//
// Each operation leaves the thread's last error as it found it on success,
// and the code of the failure on failure. Divergence and the end of the
// recording are logged (one entry each, which the trace shows under the
// call); a refused open is logged with the line and the reason, once per
// process and again when the reason changes (../device/refusal_memo.h).
#ifndef SEVRINPORT_REPLAY_REPLAY_PORT_H
#define SEVRINPORT_REPLAY_REPLAY_PORT_H

#include "../device/serial_device.h"
#include "../thread/thread_wait.h"
#include "replay_options.h"
#include "replay_script.h"

#include <stdint.h>

struct ReplayPort {
    ReplayScript script;
    ThreadWait wait;
    DeviceSettings settings; // as the last SetCommState32 left them
    bool closed;
    uint32_t calls; // in progress, which a close waits for
};

// Opens the recording at path for the application's port portNumber (the
// session of options.port, when given, else of portNumber). Returns 0, or
// the code of the refusal, with its log entry written.
uint32_t ReplayPortOpen(ReplayPort *port, const char *path, const ReplayOptions &options, int32_t portNumber);
// Ends every call waiting on the port (each fails with ERROR_INVALID_HANDLE)
// and returns once none is left inside it: the port's memory is then free.
void ReplayPortClose(ReplayPort *port);

// 9600 8N1 at first, then what the last successful apply gave.
int32_t ReplayPortReadSettings(ReplayPort *port, DeviceSettings *settings);
int32_t ReplayPortApplySettings(ReplayPort *port, const DeviceSettings *settings);
int32_t ReplayPortWrite(ReplayPort *port, const void *bytes, uint32_t count, uint32_t *written);
int32_t ReplayPortRead(ReplayPort *port, void *bytes, uint32_t count, uint32_t *received);
int32_t ReplayPortQueryLineStatus(ReplayPort *port, LineStatus *status);
// Before the port is closed: 1 when it may close, 0 with the recorded code
// where the recorded close of it failed, and the port then stays open.
int32_t ReplayPortCloseAsRecorded(ReplayPort *port);

#endif
