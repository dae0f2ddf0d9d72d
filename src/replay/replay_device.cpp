// The replayed ports: a small fixed table, each slot a replayed port. The
// kind's lock covers the table only; each call counts itself in its slot,
// so that a slot is not opened again while a call of its last port is
// still on its way out.
#include "replay_device.h"

#include "../device/com_number.h"
#include "../device/device_errors.h"
#include "../device/refusal_memo.h"
#include "../device/library_handle.h"
#include "../device/slot_table.h"
#include "../diag/log_entry.h"
#include "../files/trace_files.h"
#include "../text/bounded_text.h"
#include "../text/c_string.h"
#include "../thread/last_error.h"
#include "../thread/thread_wait.h"
#include "replay_entry.h"
#include "replay_path.h"
#include "replay_port.h"

#include <string.h>

namespace {

// One for the library's port and one that a caller closed the context
// away from: a replayed port's memory is large, and nothing is allocated.
const int kMaxReplayPorts = 2;

struct ReplaySlot {
    uint32_t users; // calls between finding the slot and leaving it
    ReplayPort port;
};

ReplaySlot g_slots[kMaxReplayPorts];
// Taken while open or while its close has not finished; both under g_table.
SlotTable g_handles = SlotTableOf(kReplayHandleTag, kMaxReplayPorts);
ThreadWait g_table;
// Started by the first open: the library's opens come one at a time.
bool g_started;

// The same shape as the replayed port's own refusals, and told as they are:
// once, and again when the reason changes.
void LogRefused(const char *path, const char *why) {
    char entry[kReplayPathSize * 4 + kRefusalSize + 64];
    BoundedText text = TextIn(entry, sizeof entry);
    TextAppend(&text, "  Replay of ");
    TextAppendQuoted(&text, reinterpret_cast<const unsigned char *>(path), strlen(path));
    TextAppend(&text, " refused: ");
    TextAppend(&text, why);
    TextAppend(&text, "\n");
    if (RefusalIsNews(path, entry)) WriteLogEntry(entry);
}

// The entry split into its whole path and its options; false when it
// cannot be. One that does not parse was refused, and logged, by the port
// map; what only an open finds out is logged here.
bool ReadEntry(const char *entry, char *path, size_t size, ReplayOptions *options, uint32_t *code) {
    char given[kReplayPathSize];
    *code = kErrorBadReplayOptions;
    if (!ParseReplayEntry(entry, given, sizeof given, options)) return false;
    if (!ReplayFullPath(given, path, size)) {
        LogRefused(given, "the path is too long");
        return false;
    }
    if (IsTraceFile(path)) {
        LogRefused(path, "the trace writes into this file; a replay would read its own output");
        *code = kErrorReplayOfOwnTrace;
        return false;
    }
    return true;
}

// The slot of an open handle, counted in; NULL for any other handle.
ReplaySlot *Enter(DeviceHandle handle) {
    if (!g_started || !IsLibraryHandleOf(handle, kReplayHandleTag)) return NULL;
    const LastErrorKept kept;
    ThreadWaitLock(&g_table);
    const int index = SlotOfHandle(g_handles, handle);
    ReplaySlot *slot = index >= 0 ? &g_slots[index] : NULL;
    if (slot != NULL) ++slot->users;
    ThreadWaitUnlock(&g_table);
    return slot;
}

void Leave(ReplaySlot *slot) {
    const LastErrorKept kept;
    ThreadWaitLock(&g_table);
    if (--slot->users == 0) ThreadWaitWakeAll(&g_table);
    ThreadWaitUnlock(&g_table);
}

// A free slot's index, taken; -1 when every one is in use.
int TakeReplaySlot() {
    const LastErrorKept kept;
    ThreadWaitLock(&g_table);
    const int index = TakeSlot(&g_handles);
    ThreadWaitUnlock(&g_table);
    return index;
}

DeviceHandle Open(const char *entry, const char *name) {
    if (!g_started) {
        const LastErrorKept kept;
        ThreadWaitStart(&g_table);
        g_started = true;
    }
    char path[kReplayPathSize];
    ReplayOptions options;
    uint32_t code = 0;
    if (!ReadEntry(entry, path, sizeof path, &options, &code)) {
        SetThreadLastError(code);
        return kNoDevice;
    }
    const int index = TakeReplaySlot();
    if (index < 0) {
        SetThreadLastError(kErrorTooManyOpen);
        return kNoDevice;
    }
    ReplaySlot *slot = &g_slots[index];
    // Reading the whole recording takes time; the table is not held for it.
    code = ReplayPortOpen(&slot->port, path, options, DeviceComNumber(name));
    DeviceHandle opened = kNoDevice;
    {
        const LastErrorKept kept;
        ThreadWaitLock(&g_table);
        if (code == 0) {
            opened = NameSlot(&g_handles, index);
        } else {
            FreeSlot(&g_handles, index);
        }
        ThreadWaitUnlock(&g_table);
    }
    if (code != 0) SetThreadLastError(code);
    return opened;
}

// Ends the port's waiting reads, then waits for every call counted in the
// slot to leave before the slot can be taken again.
void CloseSlot(ReplaySlot *slot) {
    const int index = static_cast<int>(slot - g_slots);
    const LastErrorKept kept;
    ThreadWaitLock(&g_table);
    UnnameSlot(&g_handles, index);
    ThreadWaitUnlock(&g_table);
    ReplayPortClose(&slot->port);
    ThreadWaitLock(&g_table);
    --slot->users;
    while (slot->users > 0) ThreadWaitFor(&g_table, kWaitForever);
    FreeSlot(&g_handles, index);
    ThreadWaitUnlock(&g_table);
}

int32_t Close(DeviceHandle handle) {
    ReplaySlot *slot = Enter(handle);
    if (slot == NULL) return DeviceFailure(kErrorInvalidHandle);
    // A close that failed at the site fails again, and the port stays open.
    if (ReplayPortCloseAsRecorded(&slot->port) == 0) {
        Leave(slot);
        return 0;
    }
    CloseSlot(slot);
    return 1;
}

// Hands a call to the replayed port of an open handle, counted in its slot
// while it runs; ERROR_INVALID_HANDLE for any other handle.
template <typename... Parameters, typename... Arguments>
int32_t OnPort(DeviceHandle handle, int32_t (*call)(ReplayPort *, Parameters...), Arguments... arguments) {
    ReplaySlot *slot = Enter(handle);
    if (slot == NULL) return DeviceFailure(kErrorInvalidHandle);
    const int32_t result = call(&slot->port, arguments...);
    Leave(slot);
    return result;
}

int32_t ReadSettings(DeviceHandle handle, DeviceSettings *settings) {
    return OnPort(handle, ReplayPortReadSettings, settings);
}

int32_t ApplySettings(DeviceHandle handle, const DeviceSettings *settings) {
    return OnPort(handle, ReplayPortApplySettings, settings);
}

int32_t Write(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written) {
    *written = 0;
    return OnPort(handle, ReplayPortWrite, bytes, count, written);
}

int32_t Read(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received) {
    *received = 0;
    return OnPort(handle, ReplayPortRead, bytes, count, received);
}

int32_t QueryLineStatus(DeviceHandle handle, LineStatus *status) {
    return OnPort(handle, ReplayPortQueryLineStatus, status);
}

const char kLabel[] = "replay";

// The recording and the session it plays, or the entry that was refused.
void DescribeOpen(const char *entry, DeviceHandle opened, uint32_t, DeviceDescription *description) {
    BoundedText text = TextIn(description->text, sizeof description->text);
    ReplaySlot *slot = Enter(opened);
    if (slot == NULL) {
        TextAppendQuoted(&text, reinterpret_cast<const unsigned char *>(entry), strlen(entry));
        TextAppend(&text, ", refused");
        description->label = kLabel;
        return;
    }
    const ReplayScript &script = slot->port.script;
    TextAppendQuoted(&text, reinterpret_cast<const unsigned char *>(script.path), strlen(script.path));
    if (script.session.handWritten) {
        TextAppend(&text, ", a hand-written device");
    } else {
        TextAppend(&text, ", session ");
        TextAppendUnsigned(&text, script.session.number);
        TextAppend(&text, " of COM");
        TextAppendSigned(&text, script.session.port);
        TextAppend(&text, " in process ");
        TextAppendUnsigned(&text, script.session.pid);
        TextAppend(&text, " from line ");
        TextAppendUnsigned(&text, script.session.startLine);
    }
    description->label = kLabel;
    Leave(slot);
}

} // namespace

void CloseReplayPorts() {
    for (int index = 0; index < kMaxReplayPorts; ++index) {
        ReplaySlot *open = Enter(g_handles.held[index]);
        if (open != NULL) CloseSlot(open);
    }
}

// The device table's row gives its handles' tag; a closed port's handle
// still comes here, and finds nothing.
const DeviceKind kReplayDevice =
    DeviceKind(Open, Close, ReadSettings, ApplySettings, Write, Read, QueryLineStatus).DescribingOpen(DescribeOpen);
