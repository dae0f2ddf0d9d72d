// The machine's own port on Win32: thin wrappers over the communications
// functions.
#include "local_device.h"

#include <windows.h>

#include <string.h>

// The functions below copy whole records between the two types with memcpy, which is right only
// while their layouts agree. offsetof cannot be taken of DCB's flag bit fields, so the checks on
// BaudRate and wReserved, on either side, stand in for them.
static_assert(sizeof(DCB) == sizeof(DeviceSettings), "DCB size");
static_assert(offsetof(DCB, BaudRate) == offsetof(DeviceSettings, baudRate), "DCB.BaudRate");
static_assert(offsetof(DCB, wReserved) == offsetof(DeviceSettings, reserved), "DCB.wReserved");
static_assert(offsetof(DCB, XonLim) == offsetof(DeviceSettings, xonLimit), "DCB.XonLim");
static_assert(offsetof(DCB, XoffLim) == offsetof(DeviceSettings, xoffLimit), "DCB.XoffLim");
static_assert(offsetof(DCB, ByteSize) == offsetof(DeviceSettings, byteSize), "DCB.ByteSize");
static_assert(offsetof(DCB, Parity) == offsetof(DeviceSettings, parity), "DCB.Parity");
static_assert(offsetof(DCB, StopBits) == offsetof(DeviceSettings, stopBits), "DCB.StopBits");
static_assert(offsetof(DCB, XonChar) == offsetof(DeviceSettings, xonChar), "DCB.XonChar");
static_assert(offsetof(DCB, EvtChar) == offsetof(DeviceSettings, evtChar), "DCB.EvtChar");
static_assert(offsetof(DCB, wReserved1) == offsetof(DeviceSettings, reserved1), "DCB.wReserved1");

// Kernel handle values fit in 32 bits, sign-extended on 64-bit Windows, so
// that they can pass through 32-bit values such as the caller's slot: the
// platform's own conversions both ways, which are plain copies on 32-bit.
static HANDLE ToHandle(DeviceHandle handle) { return LongToHandle(handle); }

static DeviceHandle Open(const char *name, const char *) {
    // A communications device must be opened unshared and with OPEN_EXISTING. Without the
    // overlapped flag, the reads and writes below may pass NULL for the overlapped record and
    // block until done or timed out.
    HANDLE h = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    // INVALID_HANDLE_VALUE narrows to -1.
    return static_cast<DeviceHandle>(HandleToLong(h));
}

static int32_t Close(DeviceHandle handle) { return CloseHandle(ToHandle(handle)) ? 1 : 0; }

void LocalDeviceParseMode(const char *mode, DeviceSettings *settings) {
    DCB dcb;
    // BuildCommDCBA changes only the members the mode string affects, so the caller's values go in
    // first and the others come back unchanged.
    memcpy(&dcb, settings, sizeof dcb);
    BuildCommDCBA(mode, &dcb);
    memcpy(settings, &dcb, sizeof dcb);
}

static int32_t ReadSettings(DeviceHandle handle, DeviceSettings *settings) {
    DCB dcb;
    // Filled beforehand so that a failed query copies the caller's own values back, not
    // uninitialised stack.
    memcpy(&dcb, settings, sizeof dcb);
    BOOL ok = GetCommState(ToHandle(handle), &dcb);
    memcpy(settings, &dcb, sizeof dcb);
    return ok ? 1 : 0;
}

static int32_t ApplySettings(DeviceHandle handle, const DeviceSettings *settings) {
    DCB dcb;
    memcpy(&dcb, settings, sizeof dcb);
    return SetCommState(ToHandle(handle), &dcb) ? 1 : 0;
}

static int32_t Write(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written) {
    DWORD n = 0;
    BOOL ok = WriteFile(ToHandle(handle), bytes, count, &n, NULL);
    *written = n;
    return ok ? 1 : 0;
}

static int32_t Read(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received) {
    DWORD n = 0;
    // A read that times out still succeeds, with n below count and possibly 0, so callers must
    // look at the count as well as the result.
    BOOL ok = ReadFile(ToHandle(handle), bytes, count, &n, NULL);
    *received = n;
    return ok ? 1 : 0;
}

static int32_t QueryLineStatus(DeviceHandle handle, LineStatus *status) {
    DWORD errors = 0;
    COMSTAT stat;
    // Zeroed so that a failed query reports an empty queue.
    memset(&stat, 0, sizeof stat);
    // The call also clears the device's error flags, so a line error shows up in one query only.
    BOOL ok = ClearCommError(ToHandle(handle), &errors, &stat);
    status->errors = errors;
    status->inQueue = stat.cbInQue;
    return ok ? 1 : 0;
}

const DeviceKind kLocalDevice(Open, Close, ReadSettings, ApplySettings, Write, Read, QueryLineStatus);
