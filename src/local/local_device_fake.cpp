// Test double for the machine's own port; see local_device_fake.h.
#include "local_device_fake.h"
#include "local_device.h"

#include <string.h>

// Static storage starts this as all zeroes, so until FakeDeviceReset has run a write or read takes
// a default outcome with result 0 and reports failure without any error code. Reset before the
// first use.
FakeDevice g_fakeDevice;

FakeOutcome FakeSucceed() { return FakeOutcome{1, 0, kFakeFullCount, 0}; }
FakeOutcome FakeFail(uint32_t code) { return FakeOutcome{0, code, 0, 0}; }
FakeOutcome FakeSucceedWithError(uint32_t code) { return FakeOutcome{1, code, kFakeFullCount, 0}; }
FakeOutcome FakePartial(int32_t count) { return FakeOutcome{1, 0, count, 0}; }

static DeviceSettings DefaultPortSettings() {
    DeviceSettings s;
    // parity and stopBits are not assigned below; the zeroes from here are what make the record no
    // parity and one stop bit.
    memset(&s, 0, sizeof s);
    s.length = kDeviceSettingsLength;
    s.baudRate = 9600;
    s.flags = 1; // fBinary
    s.xonLimit = 2048;
    s.xoffLimit = 512;
    s.byteSize = 8;
    s.xonChar = 0x11;
    s.xoffChar = 0x13;
    return s;
}

void FakeDeviceReset() {
    memset(&g_fakeDevice, 0, sizeof g_fakeDevice);
    for (int op = 0; op < kFakeOpCount; ++op) g_fakeDevice.defaults[op] = FakeSucceed();
    // FakeSucceed's result is 1, which Open would hand out as the same handle 1 each time, so open
    // gets its own default after the loop.
    g_fakeDevice.defaults[kFakeOpen].result = kFakeNewHandle;
    g_fakeDevice.nextHandle = 100;
    g_fakeDevice.port = DefaultPortSettings();
    g_fakeDevice.parsed = DefaultPortSettings();
}

void FakeDeviceSetDefault(FakeOp op, FakeOutcome outcome) { g_fakeDevice.defaults[op] = outcome; }

void FakeDevicePush(FakeOp op, FakeOutcome outcome) {
    FakeDevice &d = g_fakeDevice;
    // Head and tail only grow and are reduced modulo kFakeMaxScript to find a slot. With head 4
    // and tail 19, fifteen outcomes wait and the next goes into slot 3, already taken from; with
    // head 3 the queue is full and the push is dropped silently.
    if (d.scriptTail[op] - d.scriptHead[op] >= kFakeMaxScript) return;
    d.script[op][d.scriptTail[op] % kFakeMaxScript] = outcome;
    ++d.scriptTail[op];
}

// Replaces what was fed before, including bytes not yet read, and cuts anything over kFakeMaxData.
void FakeDeviceFeed(const void *bytes, uint32_t count) {
    FakeDevice &d = g_fakeDevice;
    if (count > kFakeMaxData) count = kFakeMaxData;
    memcpy(d.incoming, bytes, count);
    d.incomingCount = count;
    d.incomingPos = 0;
}

// Stays exact after the call log has filled, since NextOutcome counts each operation apart from
// the log.
int FakeDeviceCalls(FakeOp op) { return g_fakeDevice.opCount[op]; }

// Records the call and takes its outcome; the outcome's last error is left
// behind by the caller once the operation's own work is done.
static FakeOutcome NextOutcome(FakeOp op, DeviceHandle handle, uint32_t count) {
    FakeDevice &d = g_fakeDevice;
    if (d.callCount < kFakeMaxCalls) d.calls[d.callCount] = FakeCall{op, handle, count};
    ++d.callCount;
    ++d.opCount[op];
    if (d.scriptHead[op] < d.scriptTail[op]) {
        FakeOutcome o = d.script[op][d.scriptHead[op] % kFakeMaxScript];
        ++d.scriptHead[op];
        return o;
    }
    return d.defaults[op];
}

static void LeaveError(const FakeOutcome &o) {
    // A zero code leaves the earlier error standing, so a plain success does not clear what a
    // previous call left.
    if (o.lastError != 0) g_fakeDevice.lastError = o.lastError;
}

static void CopyName(char *to, size_t size, const char *from) {
    size_t n = strlen(from);
    if (n >= size) n = size - 1;
    memcpy(to, from, n);
    to[n] = '\0';
}

uint32_t ThreadLastError() { return g_fakeDevice.lastError; }

void SetThreadLastError(uint32_t code) { g_fakeDevice.lastError = code; }

static DeviceHandle Open(const char *name, const char *) {
    FakeOutcome o = NextOutcome(kFakeOpen, kNoDevice, 0);
    // Recorded whatever the outcome, so a test can also check the name of an open that failed.
    CopyName(g_fakeDevice.openedName, sizeof g_fakeDevice.openedName, name);
    LeaveError(o);
    // Only the marker value draws a fresh handle (100, then 101); any other scripted result is
    // returned as the handle itself.
    if (o.result == kFakeNewHandle) return g_fakeDevice.nextHandle++;
    return o.result;
}

static int32_t Close(DeviceHandle handle) {
    FakeOutcome o = NextOutcome(kFakeClose, handle, 0);
    LeaveError(o);
    return o.result;
}

void LocalDeviceParseMode(const char *mode, DeviceSettings *settings) {
    FakeOutcome o = NextOutcome(kFakeParseMode, kNoDevice, 0);
    CopyName(g_fakeDevice.parsedMode, sizeof g_fakeDevice.parsedMode, mode);
    // There is no return value, so the last error alone decides: an outcome from
    // FakeSucceedWithError counts as a failed parse here and leaves the settings untouched.
    if (o.lastError == 0) {
        // A successful parse sets the four line settings only, as the
        // platform's parser does.
        settings->baudRate = g_fakeDevice.parsed.baudRate;
        settings->parity = g_fakeDevice.parsed.parity;
        settings->byteSize = g_fakeDevice.parsed.byteSize;
        settings->stopBits = g_fakeDevice.parsed.stopBits;
    }
    LeaveError(o);
}

static int32_t ReadSettings(DeviceHandle handle, DeviceSettings *settings) {
    FakeOutcome o = NextOutcome(kFakeReadSettings, handle, 0);
    if (o.result) *settings = g_fakeDevice.port;
    LeaveError(o);
    return o.result;
}

static int32_t ApplySettings(DeviceHandle handle, const DeviceSettings *settings) {
    FakeOutcome o = NextOutcome(kFakeApplySettings, handle, 0);
    // Kept even when the apply is refused, while port changes only on success, so the two can
    // differ after a failure.
    g_fakeDevice.applied = *settings;
    if (o.result) g_fakeDevice.port = *settings;
    LeaveError(o);
    return o.result;
}

static int32_t Write(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written) {
    FakeOutcome o = NextOutcome(kFakeWrite, handle, count);
    uint32_t n = o.count == kFakeFullCount ? count : static_cast<uint32_t>(o.count);
    // The whole request is recorded even when the outcome reports a partial write. Only the copy
    // is bounded: for 5000 bytes, 4096 are kept and writtenCount is 5000.
    uint32_t kept = count < kFakeMaxData ? count : kFakeMaxData;
    memcpy(g_fakeDevice.written, bytes, kept);
    g_fakeDevice.writtenCount = count;
    *written = n;
    LeaveError(o);
    return o.result;
}

static int32_t Read(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received) {
    FakeOutcome o = NextOutcome(kFakeRead, handle, count);
    FakeDevice &d = g_fakeDevice;
    uint32_t available = d.incomingCount - d.incomingPos;
    uint32_t n = count < available ? count : available;
    // A scripted count can only lower what is delivered. With 10 bytes fed and 8 asked,
    // FakePartial(3) copies 3 and leaves 7 for later reads; FakeFail has count 0, so it consumes
    // nothing.
    if (o.count != kFakeFullCount && static_cast<uint32_t>(o.count) < n) n = static_cast<uint32_t>(o.count);
    memcpy(bytes, d.incoming + d.incomingPos, n);
    d.incomingPos += n;
    *received = o.count == kFakeFullCount ? n : static_cast<uint32_t>(o.count);
    LeaveError(o);
    return o.result;
}

static int32_t QueryLineStatus(DeviceHandle handle, LineStatus *status) {
    FakeOutcome o = NextOutcome(kFakeLineStatus, handle, 0);
    if (o.result) {
        status->errors = o.lineErrors;
        status->inQueue = g_fakeDevice.inQueue;
    }
    LeaveError(o);
    return o.result;
}

const DeviceKind kLocalDevice(Open, Close, ReadSettings, ApplySettings, Write, Read, QueryLineStatus);
