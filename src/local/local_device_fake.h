// Scriptable stand-in for the machine's own port, linked into the native
// tests instead of the Win32 layer. Every operation takes its outcome from a
// per-operation queue (or the operation's default once the queue is empty)
// and records what it was called with. No call allocates memory.
#ifndef SEVRINPORT_LOCAL_LOCAL_DEVICE_FAKE_H
#define SEVRINPORT_LOCAL_LOCAL_DEVICE_FAKE_H

#include "../device/serial_device.h"

enum FakeOp {
    kFakeOpen,
    kFakeClose,
    kFakeParseMode,
    kFakeReadSettings,
    kFakeApplySettings,
    kFakeWrite,
    kFakeRead,
    kFakeLineStatus,
    kFakeOpCount
};

// Result value meaning "a fresh handle" for kFakeOpen.
const int32_t kFakeNewHandle = 0x7fff0000;
// Count value meaning "everything that was asked" for kFakeWrite / kFakeRead.
const int32_t kFakeFullCount = -1;

struct FakeOutcome {
    int32_t result;      // the operation's return value (a handle for open)
    uint32_t lastError;  // last error the operation leaves behind
    int32_t count;       // bytes reported moved, or kFakeFullCount
    uint32_t lineErrors; // line-status mask reported by kFakeLineStatus
};

FakeOutcome FakeSucceed();
FakeOutcome FakeFail(uint32_t code);
// Reports success but leaves a nonzero last error behind.
FakeOutcome FakeSucceedWithError(uint32_t code);
FakeOutcome FakePartial(int32_t count);

const int kFakeMaxCalls = 64;
const int kFakeMaxScript = 16;
const uint32_t kFakeMaxData = 4096;

struct FakeCall {
    FakeOp op;
    DeviceHandle handle; // handle the operation was given (-1 for open/parse)
    uint32_t count;      // byte count of a read or write
};

struct FakeDevice {
    FakeOutcome defaults[kFakeOpCount];
    FakeOutcome script[kFakeOpCount][kFakeMaxScript];
    int scriptHead[kFakeOpCount];
    int scriptTail[kFakeOpCount];

    uint32_t lastError;
    int32_t nextHandle;

    FakeCall calls[kFakeMaxCalls];
    int callCount; // total, may exceed kFakeMaxCalls (later calls are not kept)
    int opCount[kFakeOpCount];

    char openedName[512];
    char parsedMode[512];
    DeviceSettings parsed;  // what a parse yields (set by the test)
    DeviceSettings port;    // what the port holds: read returns it, apply replaces it
    DeviceSettings applied; // the record last handed to apply
    uint32_t inQueue;       // reported by a successful line-status query

    unsigned char written[kFakeMaxData]; // bytes of the last write
    uint32_t writtenCount;
    unsigned char incoming[kFakeMaxData]; // bytes the next reads deliver
    uint32_t incomingCount;
    uint32_t incomingPos;
};

extern FakeDevice g_fakeDevice;

// Back to a device that opens handles from 100 on, succeeds at everything,
// holds 9600 8N1 with no flow control, and has no data waiting.
void FakeDeviceReset();
void FakeDeviceSetDefault(FakeOp op, FakeOutcome outcome);
// Queues an outcome for the next call of op (before the default applies).
void FakeDevicePush(FakeOp op, FakeOutcome outcome);
void FakeDeviceFeed(const void *bytes, uint32_t count);
int FakeDeviceCalls(FakeOp op);

#endif
