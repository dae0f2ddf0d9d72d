// Drives the eight calls in whatever order and with whatever slot values
// the input asks for, against the scripted device, and checks after every
// call that the library did exactly what that call may do and nothing else:
// the result, every slot of the caller's record (owned or not), the bytes
// around the caller's buffers, the port context, the device calls made,
// the dialogs shown and the log file on disk.
//
// Input: a sequence of steps, each an opcode byte followed by that step's
// fields (see the Step* functions). Device outcomes are decoded per step,
// so a step's device answers never leak into the next one.
//
// The log goes to "Sevrinport.txt" in the current directory: run the
// fuzzer in a scratch directory.
#include "input_reader.h"
#include "fuzz_checks.h"

#include "sevrinport.h"
#include "device/serial_device_fake.h"
#include "diag/error_dialog_fake.h"
#include "frame/port_context.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

namespace {

const int kMaxSteps = 256;
const int32_t kReportLimit = 3;

// What the library's state must be, kept beside the real one.
struct Model {
    int32_t handle;
    int32_t portNumber;
    unsigned char readBuffer[SEVRINPORT_BUFFER_SIZE];
    unsigned char writeBuffer[SEVRINPORT_BUFFER_SIZE];
    int32_t writeFailures;
    std::string log;   // the file's bytes: every line feed as CR LF
    size_t logChecked; // bytes of the log already compared
    int writeDialogs;
    int lastOpened; // last handle the device gave, for close/read steps
};

Model g_model;

struct ExpectedDialog {
    bool shown;
    std::string body;
    std::string title;
};

std::string Format(const char *format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char *format, ...) {
    char text[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

std::string AsFileText(const std::string &entry) {
    std::string out;
    for (char c : entry) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

void OnDialog(const char *body, const char *title) {
    if (strcmp(body, "Write Error") == 0) ++g_model.writeDialogs;
    // A failed status query's entry is on disk before its dialog appears.
    if (strcmp(body, "GetCommError32 Error") == 0)
        FUZZ_CHECK(ReadLogFile() == g_model.log, "status entry on disk before its dialog");
    FUZZ_CHECK(strlen(title) < kMessageBufferSize, "dialog title within the message buffer");
}

void ResetAll() {
    ResetPortContext();
    FakeDeviceReset();
    DialogRecorderReset();
    g_dialogRecorder.onShow = OnDialog;
    unlink(kLogFileName);
    g_model.handle = -1;
    g_model.portNumber = -1;
    memset(g_model.readBuffer, 0, sizeof g_model.readBuffer);
    memset(g_model.writeBuffer, 0, sizeof g_model.writeBuffer);
    g_model.writeFailures = 0;
    g_model.log.clear();
    g_model.logChecked = 0;
    g_model.writeDialogs = 0;
    g_model.lastOpened = -1;
}

// Each step starts with an empty call list and no dialog, so the step's
// own device calls and dialogs can be compared exactly.
void BeginStep() {
    g_fakeDevice.callCount = 0;
    g_dialogRecorder.count = 0;
}

void ExpectCalls(const FakeCall *expected, int n) {
    FUZZ_CHECK(g_fakeDevice.callCount == n, "number of device calls");
    for (int i = 0; i < n; ++i) {
        const FakeCall &c = g_fakeDevice.calls[i];
        FUZZ_CHECK(c.op == expected[i].op, "device operation");
        FUZZ_CHECK(c.handle == expected[i].handle, "handle handed to the device");
        FUZZ_CHECK(c.count == expected[i].count, "byte count handed to the device");
    }
}

void ExpectDialog(const ExpectedDialog &d) {
    FUZZ_CHECK(g_dialogRecorder.count == (d.shown ? 1 : 0), "number of dialogs");
    if (!d.shown) return;
    FUZZ_CHECK(d.body == g_dialogRecorder.dialogs[0].body, "dialog body");
    FUZZ_CHECK(d.title == g_dialogRecorder.dialogs[0].title, "dialog title");
}

// Invariants that hold after every call, whatever it was.
void CheckState() {
    const PortContext &ctx = g_portContext;
    FUZZ_CHECK(memchr(ctx.messageBuffer, '\0', sizeof ctx.messageBuffer) != NULL, "message buffer terminated");
    FUZZ_CHECK(ctx.handle == g_model.handle, "context handle");
    FUZZ_CHECK(ctx.portNumber == g_model.portNumber, "context port number");
    FUZZ_CHECK(memcmp(ctx.readBuffer, g_model.readBuffer, sizeof ctx.readBuffer) == 0, "read buffer");
    FUZZ_CHECK(memcmp(ctx.writeBuffer, g_model.writeBuffer, sizeof ctx.writeBuffer) == 0, "write buffer");
    FUZZ_CHECK(ctx.writeFailures == g_model.writeFailures, "write-failure counter");
    FUZZ_CHECK(ctx.writeFailures <= kReportLimit, "write-failure counter within the limit");
    FUZZ_CHECK(g_model.writeDialogs <= kReportLimit, "at most three write dialogs");
    // The log only grows, so its size shows any entry written or missed;
    // the bytes are compared whenever an entry was due.
    FUZZ_CHECK(LogFileSize() == g_model.log.size(), "log file size");
    if (g_model.log.size() != g_model.logChecked) {
        const std::string onDisk = ReadLogFile();
        FUZZ_CHECK(onDisk == g_model.log, "log file content");
        FUZZ_CHECK(CountLines(onDisk, "  WriteFile error") <= kReportLimit, "at most three write entries");
        g_model.logChecked = onDisk.size();
    }
}

// A device answer for one operation. For transfers a partial count never
// exceeds what was asked: a real driver cannot report more than that.
// An open succeeds with a fresh handle from the device and fails with -1.
FakeOutcome DecodeOutcome(InputReader &in, uint32_t asked, int32_t success = 1, int32_t failure = 0) {
    FakeOutcome o;
    switch (in.Byte() % 5) {
    case 0:
        o = FakeSucceed();
        o.result = success;
        break;
    case 1:
        o = FakeFail(in.Unsigned());
        o.result = failure;
        break;
    case 2:
        o = FakeSucceedWithError(in.Unsigned());
        o.result = success;
        break;
    case 3:
        o = FakePartial(0);
        o.result = success;
        o.count = static_cast<int32_t>(in.Unsigned() % (asked + 1));
        break;
    default:
        o.result = in.SlotValue();
        o.lastError = in.Unsigned();
        o.count = in.Signed();
        o.lineErrors = in.Unsigned();
        if (o.count != kFakeFullCount) o.count = static_cast<int32_t>(static_cast<uint32_t>(o.count) % (asked + 1));
        break;
    }
    return o;
}

int32_t PickHandle(InputReader &in) {
    switch (in.Byte() % 5) {
    case 0: return g_portContext.handle;
    case 1: return g_model.lastOpened;
    case 2: return 0;
    case 3: return -1;
    default: return in.SlotValue();
    }
}

// What a close of `handle` with the device's answer `close` does, as part
// of a CloseComm32 or of the close that OpenComm32 runs first.
int32_t ModelClose(int32_t handle, const FakeOutcome &close, ExpectedDialog *dialog) {
    g_model.handle = -1;
    if (close.result != 0) return close.result;
    *dialog = ExpectedDialog{true, "Close Error", Format("Close COM%d", handle)};
    return 0;
}

template <typename T> T *NewRecord() { return static_cast<T *>(malloc(sizeof(T))); }

void StepOpen(InputReader &in) {
    OpenCommParams *p = NewRecord<OpenCommParams>();
    p->portNumber = in.SlotValue();
    p->reserved1 = in.Signed();
    p->reserved2 = in.Signed();
    p->handle = in.Signed();
    const OpenCommParams before = *p;
    const FakeOutcome close = DecodeOutcome(in, 0);
    const FakeOutcome open = DecodeOutcome(in, 0, kFakeNewHandle, -1);
    FakeDeviceSetDefault(kFakeClose, close);
    FakeDeviceSetDefault(kFakeOpen, open);

    FakeCall calls[2];
    int n = 0;
    ExpectedDialog dialog{false, "", ""};
    int32_t expected = 0;
    OpenCommParams after = before;
    bool opens = true;
    if (g_model.handle > 0) {
        calls[n++] = FakeCall{kFakeClose, g_model.handle, 0};
        if (ModelClose(g_model.handle, close, &dialog) == 0) {
            opens = false;
            expected = -1;
        }
    }
    if (opens) {
        const int32_t given = open.result == kFakeNewHandle ? g_fakeDevice.nextHandle : open.result;
        calls[n++] = FakeCall{kFakeOpen, -1, 0};
        expected = given;
        after.handle = given;
        g_model.handle = given;
        g_model.portNumber = before.portNumber;
        g_model.lastOpened = given;
    }

    BeginStep();
    const int32_t result = OpenComm32(p);
    FUZZ_CHECK(result == expected, "OpenComm32 result");
    FUZZ_CHECK(memcmp(p, &after, sizeof after) == 0, "OpenComm32 record slots");
    if (opens) FUZZ_CHECK(Format("\\\\.\\COM%d", before.portNumber) == g_fakeDevice.openedName, "device name");
    ExpectCalls(calls, n);
    ExpectDialog(dialog);
    free(p);
}

void StepClose(InputReader &in) {
    CloseCommParams *p = NewRecord<CloseCommParams>();
    p->handle = PickHandle(in);
    const CloseCommParams before = *p;
    const FakeOutcome close = DecodeOutcome(in, 0);
    FakeDeviceSetDefault(kFakeClose, close);

    ExpectedDialog dialog{false, "", ""};
    const int32_t expected = ModelClose(before.handle, close, &dialog);
    const FakeCall calls[] = {{kFakeClose, before.handle, 0}};

    BeginStep();
    const int32_t result = CloseComm32(p);
    FUZZ_CHECK(result == expected, "CloseComm32 result");
    FUZZ_CHECK(memcmp(p, &before, sizeof before) == 0, "CloseComm32 record");
    ExpectCalls(calls, 1);
    ExpectDialog(dialog);
    free(p);
}

int32_t ExpectedParity(uint32_t value) {
    if (value <= 4) return static_cast<int32_t>(value);
    switch (value) {
    case 'N':
    case 'n': return 0;
    case 'O':
    case 'o': return 1;
    case 'E':
    case 'e': return 2;
    case 'M':
    case 'm': return 3;
    case 'S':
    case 's': return 4;
    default: return 0;
    }
}

void StepSettings(InputReader &in) {
    CommStateParams *p = NewRecord<CommStateParams>();
    p->baudRate = in.SlotValue();
    p->parity = in.SlotValue();
    p->dataBits = in.SlotValue();
    p->stopBits = in.SlotValue();
    p->status = in.Signed();
    const CommStateParams before = *p;

    const FakeOutcome parse = DecodeOutcome(in, 0);
    const FakeOutcome read = DecodeOutcome(in, 0);
    const FakeOutcome apply = DecodeOutcome(in, 0);
    FakeDeviceSetDefault(kFakeParseMode, parse);
    FakeDeviceSetDefault(kFakeReadSettings, read);
    FakeDeviceSetDefault(kFakeApplySettings, apply);
    in.Bytes(&g_fakeDevice.parsed, sizeof g_fakeDevice.parsed);
    in.Bytes(&g_fakeDevice.port, sizeof g_fakeDevice.port);
    const DeviceSettings portBefore = g_fakeDevice.port;
    memset(&g_fakeDevice.applied, 0xA5, sizeof g_fakeDevice.applied);
    const DeviceSettings appliedBefore = g_fakeDevice.applied;

    CommStateParams after = before;
    after.status = 0;
    after.parity = ExpectedParity(static_cast<uint32_t>(before.parity));
    const std::string mode = Format("COM%d: baud=%d parity=%c data=%d stop=%d", g_model.portNumber, before.baudRate,
                                    "noems"[after.parity], before.dataBits, before.stopBits);

    FakeCall calls[3];
    int n = 0;
    calls[n++] = FakeCall{kFakeParseMode, -1, 0};
    int32_t expected = 0;
    bool applies = false;
    DeviceSettings toApply = portBefore;
    if (parse.lastError != 0) {
        g_model.log += AsFileText(
            Format("  SetCommState32 Bad! error = 0x%0x:%d\n", parse.lastError, static_cast<int32_t>(parse.lastError)));
    } else {
        calls[n++] = FakeCall{kFakeReadSettings, g_model.handle, 0};
        if (read.result != 0) {
            calls[n++] = FakeCall{kFakeApplySettings, g_model.handle, 0};
            applies = true;
            expected = apply.result;
            toApply.baudRate = g_fakeDevice.parsed.baudRate;
            toApply.parity = g_fakeDevice.parsed.parity;
            toApply.byteSize = g_fakeDevice.parsed.byteSize;
            toApply.stopBits = g_fakeDevice.parsed.stopBits;
            toApply.length = kDeviceSettingsLength;
        }
    }

    BeginStep();
    const int32_t result = SetCommState32(p);
    FUZZ_CHECK(result == expected, "SetCommState32 result");
    FUZZ_CHECK(memcmp(p, &after, sizeof after) == 0, "SetCommState32 record slots");
    FUZZ_CHECK(mode == g_fakeDevice.parsedMode, "mode string");
    if (applies) {
        FUZZ_CHECK(memcmp(&g_fakeDevice.applied, &toApply, sizeof toApply) == 0, "settings applied");
    } else {
        FUZZ_CHECK(memcmp(&g_fakeDevice.applied, &appliedBefore, sizeof appliedBefore) == 0, "nothing applied");
    }
    ExpectCalls(calls, n);
    ExpectDialog(ExpectedDialog{false, "", ""});
    free(p);
}

// Strings of any length, zero bytes inside included. One shorter than the
// staging buffer carries its terminator (the caller's side of the bargain);
// a longer one may stop at the exact end of its allocation, which the
// bounded copy must not read past.
void StepStage(InputReader &in) {
    const size_t length = in.Word() % 3000;
    const bool terminated = length < SEVRINPORT_BUFFER_SIZE || (in.Byte() & 1) != 0;
    char *source = static_cast<char *>(malloc(length + (terminated ? 1 : 0)));
    in.Bytes(source, length);
    if (terminated) source[length] = '\0';

    size_t copied = 0;
    while (copied < length && copied < SEVRINPORT_BUFFER_SIZE && source[copied] != '\0') ++copied;
    memset(g_model.writeBuffer, 0, sizeof g_model.writeBuffer);
    memcpy(g_model.writeBuffer, source, copied);

    BeginStep();
    FUZZ_CHECK(WriteBuff32(source) == 0, "WriteBuff32 result");
    ExpectCalls(NULL, 0);
    ExpectDialog(ExpectedDialog{false, "", ""});
    free(source);
}

// A transfer record with every slot from the input, and how many bytes of
// its count the staging buffers can take (none for a negative count).
CommIoParams *NewIoRecord(InputReader &in, uint32_t *staged) {
    CommIoParams *p = NewRecord<CommIoParams>();
    p->handle = PickHandle(in);
    p->reserved1 = in.Signed();
    p->count = in.SlotValue();
    p->transferred = in.Signed();
    p->error = in.Signed();
    *staged = p->count < 0 ? 0 : (p->count > 1024 ? 1024u : static_cast<uint32_t>(p->count));
    return p;
}

void StepWrite(InputReader &in) {
    uint32_t staged = 0;
    CommIoParams *p = NewIoRecord(in, &staged);
    const CommIoParams before = *p;
    const FakeOutcome write = DecodeOutcome(in, staged);
    FakeDeviceSetDefault(kFakeWrite, write);

    CommIoParams after = before;
    after.transferred = 0;
    int32_t expected = -1;
    FakeCall calls[1];
    int n = 0;
    bool failed = true;
    uint32_t code = 87; // a negative count is refused as an invalid parameter
    if (before.count >= 0) {
        calls[n++] = FakeCall{kFakeWrite, g_model.handle, staged};
        after.transferred = write.count == kFakeFullCount ? static_cast<int32_t>(staged) : write.count;
        code = write.lastError;
        failed = !(write.result != 0 && write.lastError == 0);
        if (!failed) expected = after.transferred;
    }
    ExpectedDialog dialog{false, "", ""};
    if (failed && g_model.writeFailures < kReportLimit) {
        dialog = ExpectedDialog{true, "Write Error", Format("Write %d bytes", before.count)};
        g_model.log += AsFileText(Format("  WriteFile error = 0x%0x:%d\n", code, static_cast<int32_t>(code)));
        after.error = static_cast<int32_t>(code);
        ++g_model.writeFailures;
    }

    BeginStep();
    const int32_t result = WriteComm32(p);
    FUZZ_CHECK(result == -1 || (result >= 0 && static_cast<uint32_t>(result) <= staged), "WriteComm32 result range");
    FUZZ_CHECK(result == expected, "WriteComm32 result");
    FUZZ_CHECK(memcmp(p, &after, sizeof after) == 0, "WriteComm32 record slots");
    if (n == 1) FUZZ_CHECK(memcmp(g_fakeDevice.written, g_model.writeBuffer, staged) == 0, "bytes sent");
    ExpectCalls(calls, n);
    ExpectDialog(dialog);
    free(p);
}

void StepRead(InputReader &in) {
    uint32_t staged = 0;
    CommIoParams *p = NewIoRecord(in, &staged);
    const CommIoParams before = *p;
    const FakeOutcome read = DecodeOutcome(in, staged);
    FakeDeviceSetDefault(kFakeRead, read);
    // More waiting than any read may take, at times, to catch an overrun.
    unsigned char incoming[2 * SEVRINPORT_BUFFER_SIZE];
    const uint32_t waiting = in.Word() % (sizeof incoming + 1);
    in.Bytes(incoming, waiting);
    FakeDeviceFeed(incoming, waiting);

    CommIoParams after = before;
    after.transferred = 0;
    memset(g_model.readBuffer, 0, sizeof g_model.readBuffer);
    int32_t expected = -1;
    FakeCall calls[1];
    int n = 0;
    uint32_t code = 87;
    bool failed = true;
    if (before.count >= 0) {
        calls[n++] = FakeCall{kFakeRead, before.handle, staged};
        uint32_t delivered = staged < waiting ? staged : waiting;
        if (read.count != kFakeFullCount && static_cast<uint32_t>(read.count) < delivered)
            delivered = static_cast<uint32_t>(read.count);
        memcpy(g_model.readBuffer, incoming, delivered);
        after.transferred = read.count == kFakeFullCount ? static_cast<int32_t>(delivered) : read.count;
        code = read.lastError;
        failed = !(read.result != 0 && read.lastError == 0);
        if (!failed) expected = after.transferred;
    }
    ExpectedDialog dialog{false, "", ""};
    if (failed) {
        dialog = ExpectedDialog{true, "Read Error", Format("Read %d bytes", before.count)};
        after.error = static_cast<int32_t>(code);
    }

    BeginStep();
    const int32_t result = ReadComm32(p);
    FUZZ_CHECK(result == -1 || (result >= 0 && static_cast<uint32_t>(result) <= staged), "ReadComm32 result range");
    FUZZ_CHECK(result == expected, "ReadComm32 result");
    FUZZ_CHECK(memcmp(p, &after, sizeof after) == 0, "ReadComm32 record slots");
    ExpectCalls(calls, n);
    ExpectDialog(dialog);
    free(p);
}

// The destination is exactly three bytes long, so a fourth byte written
// is a heap overflow the sanitizer reports.
void StepFetch(InputReader &in) {
    unsigned char *destination = static_cast<unsigned char *>(malloc(SEVRINPORT_READBUFF_SIZE));
    in.Bytes(destination, SEVRINPORT_READBUFF_SIZE);
    unsigned char expected[SEVRINPORT_READBUFF_SIZE] = {0, 0, 0};
    for (int i = 0; i < SEVRINPORT_READBUFF_SIZE && g_model.readBuffer[i] != 0; ++i)
        expected[i] = g_model.readBuffer[i];

    BeginStep();
    FUZZ_CHECK(ReadBuff32(reinterpret_cast<char *>(destination)) == 0, "ReadBuff32 result");
    FUZZ_CHECK(memcmp(destination, expected, sizeof expected) == 0, "ReadBuff32 bytes");
    ExpectCalls(NULL, 0);
    ExpectDialog(ExpectedDialog{false, "", ""});
    free(destination);
}

void StepLineStatus(InputReader &in) {
    CommErrorParams *p = NewRecord<CommErrorParams>();
    p->id = in.SlotValue();
    p->inQueue = in.Signed();
    p->errors = in.Signed();
    p->ok = in.Signed();
    const CommErrorParams before = *p;
    const FakeOutcome query = DecodeOutcome(in, 0);
    FakeDeviceSetDefault(kFakeLineStatus, query);
    g_fakeDevice.inQueue = in.Unsigned();

    CommErrorParams after = before;
    ExpectedDialog dialog{false, "", ""};
    if (query.result != 0) {
        after.errors = static_cast<int32_t>(query.lineErrors);
        after.inQueue = static_cast<int32_t>(g_fakeDevice.inQueue);
    } else {
        after.errors = static_cast<int32_t>(query.lastError);
        after.inQueue = 0;
        if (query.lastError != 0) {
            const std::string entry = Format("  GetCommError error = 0x%0x:%d; ID=%d:%d\n", query.lastError,
                                             static_cast<int32_t>(query.lastError), before.id, g_model.handle);
            g_model.log += AsFileText(entry);
            dialog = ExpectedDialog{true, "GetCommError32 Error", entry};
        }
    }
    after.ok = query.result;
    const FakeCall calls[] = {{kFakeLineStatus, g_model.handle, 0}};

    BeginStep();
    const int32_t result = GetCommError32(p);
    FUZZ_CHECK(result == query.result, "GetCommError32 result");
    FUZZ_CHECK(memcmp(p, &after, sizeof after) == 0, "GetCommError32 record slots");
    ExpectCalls(calls, 1);
    ExpectDialog(dialog);
    free(p);
}

// A null address: the failure value, and nothing touched or shown.
void StepNull(InputReader &in) {
    BeginStep();
    int32_t result = 0, expected = 0;
    switch (in.Byte() % 8) {
    case 0:
        result = OpenComm32(NULL);
        expected = -1;
        break;
    case 1: result = CloseComm32(NULL); break;
    case 2: result = SetCommState32(NULL); break;
    case 3: result = WriteBuff32(NULL); break;
    case 4:
        result = WriteComm32(NULL);
        expected = -1;
        break;
    case 5:
        result = ReadComm32(NULL);
        expected = -1;
        break;
    case 6: result = ReadBuff32(NULL); break;
    default: result = GetCommError32(NULL); break;
    }
    FUZZ_CHECK(result == expected, "null address result");
    ExpectCalls(NULL, 0);
    ExpectDialog(ExpectedDialog{false, "", ""});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    InputReader in(data, size);
    // Every input is a fresh load of the library.
    ResetAll();
    for (int step = 0; step < kMaxSteps && !in.AtEnd(); ++step) {
        switch (in.Byte() % 9) {
        case 0: StepOpen(in); break;
        case 1: StepClose(in); break;
        case 2: StepSettings(in); break;
        case 3: StepStage(in); break;
        case 4: StepWrite(in); break;
        case 5: StepRead(in); break;
        case 6: StepFetch(in); break;
        case 7: StepLineStatus(in); break;
        default: StepNull(in); break;
        }
        CheckState();
    }
    return 0;
}
