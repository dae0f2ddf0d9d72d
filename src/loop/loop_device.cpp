// The loopback ports: a fixed table of queues under one lock. A closed
// slot keeps its memory, so a call that wakes after a close finds its
// handle gone and fails, rather than touching a freed port.
#include "loop_device.h"

#include "../device/byte_queue.h"
#include "../device/device_errors.h"
#include "../device/library_handle.h"
#include "../device/slot_table.h"
#include "../device/starting_settings.h"
#include "../text/bounded_text.h"
#include "../thread/last_error.h"
#include "../thread/thread_wait.h"
#include "../thread/wait_clock.h"
#include "loop_entry.h"

#include <stddef.h>
#include <string.h>

namespace {

// One for the library's port, and room for ports a caller closed the
// context away from without closing them, as for network ports.
const int kMaxLoopPorts = 4;

struct LoopPort {
    LoopEntry entry;
    DeviceSettings settings;
    // The last write, when the queue could not take all of it, for the trace.
    bool lastWriteShort;
    uint32_t shortAsked;
    uint32_t shortTaken;
    ByteQueue queue;
};

LoopPort g_ports[kMaxLoopPorts];
SlotTable g_slots = SlotTableOf(kLoopHandleTag, kMaxLoopPorts);
ThreadWait g_wait;
// Started by the first open: the library's opens come one at a time.
bool g_started;

// Holds the lock for the stretch of one call, and keeps the caller's last
// error from whatever the lock's platform calls do to it.
class Locked {
public:
    Locked() { ThreadWaitLock(&g_wait); }
    ~Locked() { ThreadWaitUnlock(&g_wait); }
    Locked(const Locked &) = delete;
    Locked &operator=(const Locked &) = delete;

private:
    LastErrorKept kept_;
};

// The open port of a handle, or NULL; asked under the lock.
LoopPort *FindPort(DeviceHandle handle) {
    const int slot = SlotOfHandle(g_slots, handle);
    return slot < 0 ? NULL : &g_ports[slot];
}

DeviceHandle Open(const char *text, const char *) {
    LoopEntry entry;
    if (!ParseLoopEntry(text, &entry)) {
        SetThreadLastError(kErrorBadPathname);
        return kNoDevice;
    }
    if (!g_started) {
        const LastErrorKept kept;
        ThreadWaitStart(&g_wait);
        g_started = true;
    }
    {
        const Locked locked;
        const int slot = TakeSlot(&g_slots);
        if (slot >= 0) {
            LoopPort &p = g_ports[slot];
            memset(&p, 0, offsetof(LoopPort, queue));
            p.queue.head = 0;
            p.queue.count = 0;
            p.entry = entry;
            p.settings = StartingDeviceSettings();
            return NameSlot(&g_slots, slot);
        }
    }
    SetThreadLastError(kErrorTooManyOpen);
    return kNoDevice;
}

// Each call below finds its port under the lock; a handle no loopback port
// owns now fails with ERROR_INVALID_HANDLE, set once the lock has let go.

int32_t Close(DeviceHandle handle) {
    if (!g_started) return DeviceFailure(kErrorInvalidHandle);
    {
        const Locked locked;
        const int slot = SlotOfHandle(g_slots, handle);
        if (slot >= 0) {
            FreeSlot(&g_slots, slot);
            // A read waiting on it ends now.
            ThreadWaitWakeAll(&g_wait);
            return 1;
        }
    }
    return DeviceFailure(kErrorInvalidHandle);
}

int32_t ReadSettings(DeviceHandle handle, DeviceSettings *settings) {
    if (!g_started) return DeviceFailure(kErrorInvalidHandle);
    {
        const Locked locked;
        const LoopPort *p = FindPort(handle);
        if (p != NULL) {
            *settings = p->settings;
            return 1;
        }
    }
    return DeviceFailure(kErrorInvalidHandle);
}

int32_t ApplySettings(DeviceHandle handle, const DeviceSettings *settings) {
    if (!g_started) return DeviceFailure(kErrorInvalidHandle);
    {
        const Locked locked;
        LoopPort *p = FindPort(handle);
        if (p != NULL) {
            p->settings = *settings;
            return 1;
        }
    }
    return DeviceFailure(kErrorInvalidHandle);
}

int32_t Write(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written) {
    *written = 0;
    if (!g_started) return DeviceFailure(kErrorInvalidHandle);
    {
        const Locked locked;
        LoopPort *p = FindPort(handle);
        if (p != NULL) {
            *written = ByteQueuePut(&p->queue, static_cast<const uint8_t *>(bytes), count);
            p->lastWriteShort = *written < count;
            p->shortAsked = count;
            p->shortTaken = *written;
            if (*written > 0) ThreadWaitWakeAll(&g_wait);
            return 1;
        }
    }
    return DeviceFailure(kErrorInvalidHandle);
}

int32_t Read(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received) {
    *received = 0;
    if (!g_started) return DeviceFailure(kErrorInvalidHandle);
    uint8_t *to = static_cast<uint8_t *>(bytes);
    const uint64_t start = WaitClockUs();
    {
        const Locked locked;
        LoopPort *p = FindPort(handle);
        while (p != NULL) {
            *received += ByteQueueTake(&p->queue, to + *received, count - *received);
            if (*received == count) return 1;
            const uint32_t wait = DeadlineLeftMs(DeadlineFrom(start, p->entry.readTimeoutMs));
            if (wait == 0) return 1;
            ThreadWaitFor(&g_wait, wait);
            // Closed while it waited: what came stays counted.
            p = FindPort(handle);
        }
    }
    return DeviceFailure(kErrorInvalidHandle);
}

int32_t QueryLineStatus(DeviceHandle handle, LineStatus *status) {
    if (!g_started) return DeviceFailure(kErrorInvalidHandle);
    {
        const Locked locked;
        const LoopPort *p = FindPort(handle);
        if (p != NULL) {
            status->errors = 0;
            status->inQueue = p->queue.count;
            return 1;
        }
    }
    return DeviceFailure(kErrorInvalidHandle);
}

const char kLabel[] = "loop";

void DescribeOpen(const char *text, DeviceHandle opened, uint32_t, DeviceDescription *description) {
    BoundedText line = TextIn(description->text, sizeof description->text);
    TextAppendQuoted(&line, reinterpret_cast<const unsigned char *>(text), strlen(text));
    TextAppend(&line, opened == kNoDevice ? ", not opened" : ", a loopback plug inside the library");
    description->label = kLabel;
}

void DescribeWrite(DeviceHandle handle, DeviceDescription *description) {
    if (!g_started) return;
    const Locked locked;
    const LoopPort *p = FindPort(handle);
    if (p == NULL || !p->lastWriteShort) return;
    BoundedText line = TextIn(description->text, sizeof description->text);
    TextAppend(&line, "queue full: took ");
    TextAppendUnsigned(&line, p->shortTaken);
    TextAppend(&line, " of ");
    TextAppendUnsigned(&line, p->shortAsked);
    TextAppend(&line, " bytes, ");
    TextAppendUnsigned(&line, p->queue.count);
    TextAppend(&line, " waiting");
    description->label = kLabel;
}

} // namespace

void CloseLoopPorts() {
    if (!g_started) return;
    const Locked locked;
    for (int slot = 0; slot < kMaxLoopPorts; ++slot) FreeSlot(&g_slots, slot);
    ThreadWaitWakeAll(&g_wait);
}

// The device table's row gives its handles' tag; a closed port's handle
// still comes here, and finds nothing.
const DeviceKind kLoopDevice = DeviceKind(Open, Close, ReadSettings, ApplySettings, Write, Read, QueryLineStatus)
                                   .DescribingOpen(DescribeOpen)
                                   .DescribingWrite(DescribeWrite);
