// What one of the eight calls did, as the call itself judged it: each call
// of the port logic tells its outcome what it did, and the trace shows that
// as it is. The trace learns nothing else of the call, so that it stays
// right whatever the port logic becomes.
//
// The port logic's calls take either kind below: a CallOutcome on the
// traced path, an UntracedOutcome, which keeps nothing, on the other, so
// that the untraced call compiles to what it would be without the trace.
#ifndef SEVRINPORT_TRACE_CALL_OUTCOME_H
#define SEVRINPORT_TRACE_CALL_OUTCOME_H

#include "../device/serial_device.h"
#include "../thread/last_error.h"

#include <stddef.h>
#include <stdint.h>

struct CallOutcome {
    CallOutcome()
        : failed(false), error(0), device(kNoDevice), deviceName(NULL), previous(kNoDevice), previousClosed(false),
          bytes(NULL), byteCount(0), onReach(NULL), watcher(NULL) {
        opened.label = NULL;
        opened.text[0] = '\0';
    }

    // The call failed with `code`, as its caller finds it: the one the call
    // put in its record, or else the thread's last error.
    void Failed(uint32_t code) {
        failed = true;
        error = code;
    }
    // The call failed, and the thread's last error, as it is now, is all it
    // leaves the caller of it.
    void FailedWithLastError() { Failed(ThreadLastError()); }
    // The port the call works on, told before it waits on it.
    void Reached(DeviceHandle handle) {
        device = handle;
        if (onReach != NULL) onReach(watcher, handle);
    }
    // Has `onReach` called with `watcher` as the call reaches its port.
    void WatchReach(void (*reach)(void *watcher, DeviceHandle handle), void *context) {
        onReach = reach;
        watcher = context;
    }
    // OpenComm32 asked the device `name` (which must stay as it is until
    // the call returns) and got `handle`.
    void Opened(const char *name, DeviceHandle handle) {
        deviceName = name;
        device = handle;
    }
    // Where OpenComm32's device tells what the open reached, as it opens.
    DeviceDescription *OpenDescription() { return &opened; }
    // OpenComm32 held `handle` and closed it first; `closed` is false when
    // that failed, and the open then went no further.
    void ClosedBefore(DeviceHandle handle, bool closed) {
        previous = handle;
        previousClosed = closed;
    }
    // The bytes that crossed a staging buffer, or were handed out: never
    // more than the call moved, nor than the buffer holds.
    void Moved(const unsigned char *from, uint32_t count) {
        bytes = from;
        byteCount = count;
    }

    bool failed;
    uint32_t error;
    DeviceHandle device;    // kNoDevice when the call reached none
    const char *deviceName; // NULL unless an open asked for one
    DeviceHandle previous;  // kNoDevice unless an open closed a port first
    bool previousClosed;
    const unsigned char *bytes;
    uint32_t byteCount;
    void (*onReach)(void *watcher, DeviceHandle handle);
    void *watcher;
    DeviceDescription opened; // label NULL unless the open's device told
};

// The untraced path's outcome: it keeps nothing, and costs nothing.
struct UntracedOutcome {
    void Failed(uint32_t) {}
    void FailedWithLastError() {}
    void Reached(DeviceHandle) {}
    void Opened(const char *, DeviceHandle) {}
    // The untraced open formats nothing.
    DeviceDescription *OpenDescription() { return NULL; }
    void ClosedBefore(DeviceHandle, bool) {}
    void Moved(const unsigned char *, uint32_t) {}
};

#endif
