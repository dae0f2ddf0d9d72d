// The traced path of each export: the record's slots before and after, the
// result and, for a failed call, the platform's error; then the bytes it
// moved and what it showed or logged, all written together when it returns
// so that nothing of another thread's comes between them.
//
// The caller's last error is kept around every piece of the trace's own
// work, so that the call itself sees, and leaves behind, what it would
// without the trace.
#include "trace.h"

#include "../device/serial_device.h"
#include "../frame/port_context.h"
#include "trace_process.h"
#include "trace_state.h"
#include "trace_text.h"

#include <stddef.h>
#include <string.h>

namespace {

const size_t kNotesSize = 3072;
// A call line with a 1024-byte string escaped, a 1024-byte dump and the notes.
const size_t kBlockSize = 16384;
const size_t kMaxSlots = 5;
const size_t kDumpRow = 16;

// One call being traced, on its thread's stack. A call made while its
// dialog is up (from the dialog's message loop) is traced on its own and
// gives the slot back to the outer one.
struct TraceCall {
    TraceCall *outer;
    uint64_t start;
    int dialogs;
    bool noted;
    uint32_t errorAtNote; // the last error when the first dialog or log entry came
    char notes[kNotesSize];
    TraceText noteText;
};

struct Slot {
    const char *name;
    size_t offset;
};

const Slot kOpenSlots[] = {{"portNumber", offsetof(OpenCommParams, portNumber)},
                           {"handle", offsetof(OpenCommParams, handle)}};
const Slot kCloseSlots[] = {{"handle", offsetof(CloseCommParams, handle)}};
const Slot kStateSlots[] = {{"baudRate", offsetof(CommStateParams, baudRate)},
                            {"parity", offsetof(CommStateParams, parity)},
                            {"dataBits", offsetof(CommStateParams, dataBits)},
                            {"stopBits", offsetof(CommStateParams, stopBits)},
                            {"status", offsetof(CommStateParams, status)}};
// WriteComm32 does not read slot 0, so the trace does not show it.
const Slot kWriteSlots[] = {{"count", offsetof(CommIoParams, count)},
                            {"transferred", offsetof(CommIoParams, transferred)},
                            {"error", offsetof(CommIoParams, error)}};
const Slot kReadSlots[] = {{"handle", offsetof(CommIoParams, handle)},
                           {"count", offsetof(CommIoParams, count)},
                           {"transferred", offsetof(CommIoParams, transferred)},
                           {"error", offsetof(CommIoParams, error)}};
const Slot kErrorSlots[] = {{"id", offsetof(CommErrorParams, id)},
                            {"inQueue", offsetof(CommErrorParams, inQueue)},
                            {"errors", offsetof(CommErrorParams, errors)},
                            {"ok", offsetof(CommErrorParams, ok)}};

struct Report {
    const char *name;
    const Slot *slots;
    size_t slotCount;
    const void *record; // NULL when the call was given none
    int32_t before[kMaxSlots];
    int32_t result;
    bool failed;
    uint32_t error;
    const char *remark; // a line of its own under the call
    // The buffer calls show a string in place of the slots.
    bool showsString;
    const char *stringArrow; // "" before it, or "-> " for what was handed out
    const unsigned char *string;
    size_t stringLength;
    const char *dumpLabel;
    const unsigned char *dump;
    size_t dumpLength;
};

int32_t SlotValue(const void *record, const Slot &slot) {
    int32_t value;
    memcpy(&value, static_cast<const unsigned char *>(record) + slot.offset, sizeof value);
    return value;
}

template <size_t N> Report StartReport(const char *name, const Slot (&slots)[N], const void *record) {
    static_assert(N <= kMaxSlots, "record slots");
    Report r;
    memset(&r, 0, sizeof r);
    r.name = name;
    r.slots = slots;
    r.slotCount = N;
    r.record = record;
    if (record != NULL)
        for (size_t i = 0; i < N; ++i) r.before[i] = SlotValue(record, slots[i]);
    return r;
}

Report StartStringReport(const char *name, const void *address) {
    Report r;
    memset(&r, 0, sizeof r);
    r.name = name;
    r.record = address;
    r.showsString = true;
    r.stringArrow = "";
    return r;
}

void BeginCall(TraceCall *call) {
    const uint32_t saved = ThreadLastError();
    call->outer = static_cast<TraceCall *>(TraceThreadCall());
    call->start = TraceElapsed();
    call->dialogs = 0;
    call->noted = false;
    call->errorAtNote = 0;
    call->noteText = TraceTextIn(call->notes, sizeof call->notes);
    TraceSetThreadCall(call);
    SetThreadLastError(saved);
}

// The error of a failed call that keeps none in its record: the one its
// first dialog or log entry came with (right after the call judged it),
// else what the thread holds on return.
uint32_t JudgedError(const TraceCall &call, uint32_t lastError) { return call.noted ? call.errorAtNote : lastError; }

// Makes the call of an export that reports failure by one result and keeps
// no error in its record; returns the last error it left.
template <typename Params>
uint32_t CallJudged(const TraceCall &trace, Report *r, int32_t (*call)(Params *), Params *params, int32_t failure) {
    r->result = call(params);
    const uint32_t lastError = ThreadLastError();
    r->failed = r->result == failure;
    r->error = JudgedError(trace, lastError);
    return lastError;
}

void AppendSlots(TraceText *text, const Report &r, bool after) {
    TextAppend(text, "{");
    for (size_t i = 0; i < r.slotCount; ++i) {
        if (i > 0) TextAppend(text, " ");
        TextAppend(text, r.slots[i].name);
        TextAppend(text, "=");
        TextAppendSigned(text, after ? SlotValue(r.record, r.slots[i]) : r.before[i]);
    }
    TextAppend(text, "}");
}

// Sixteen bytes a row: offset, the bytes in hexadecimal, the printable ones.
void AppendDump(TraceText *text, const char *label, const unsigned char *bytes, size_t count) {
    static const char kHex[] = "0123456789abcdef";
    for (size_t row = 0; row < count; row += kDumpRow) {
        TextAppendLabel(text, label);
        const char offset[6] = {
            kHex[(row >> 12) & 0xf], kHex[(row >> 8) & 0xf], kHex[(row >> 4) & 0xf], kHex[row & 0xf], ' ', ' '};
        TextAppendBytes(text, offset, sizeof offset);
        char hex[kDumpRow * 3];
        char printable[kDumpRow];
        memset(hex, ' ', sizeof hex);
        size_t n = count - row;
        if (n > kDumpRow) n = kDumpRow;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = bytes[row + i];
            hex[i * 3] = kHex[c >> 4];
            hex[i * 3 + 1] = kHex[c & 0xf];
            printable[i] = c >= 0x20 && c <= 0x7e ? static_cast<char>(c) : '.';
        }
        TextAppendBytes(text, hex, sizeof hex);
        TextAppend(text, " ");
        TextAppendBytes(text, printable, n);
        TextEndLine(text);
    }
}

void EndCall(TraceCall *call, const Report &r, uint32_t lastError) {
    TraceSetThreadCall(call->outer);
    const uint64_t end = TraceElapsed();
    char block[kBlockSize];
    TraceText text = TraceTextIn(block, sizeof block);
    TextAppendElapsed(&text, call->start);
    TextAppend(&text, " tid ");
    TextAppendUnsigned(&text, TraceThreadId());
    TextAppend(&text, " ");
    TextAppend(&text, r.name);
    TextAppend(&text, " ");
    if (r.record == NULL) {
        TextAppend(&text, "NULL");
    } else if (r.showsString) {
        TextAppend(&text, r.stringArrow);
        TextAppendQuoted(&text, r.string, r.stringLength);
    } else {
        AppendSlots(&text, r, false);
        TextAppend(&text, " -> ");
        AppendSlots(&text, r, true);
    }
    TextAppend(&text, " = ");
    TextAppendSigned(&text, r.result);
    // Without a record the call touched nothing: no platform error is its.
    if (r.failed && r.record != NULL) {
        TextAppend(&text, " failed: ");
        TextAppendErrorCode(&text, r.error);
        char message[256];
        message[0] = '\0';
        if (r.error != 0) TraceErrorText(r.error, message, sizeof message);
        if (message[0] != '\0') TextAppend(&text, " ");
        TextAppend(&text, message);
    }
    TextAppend(&text, " (");
    TextAppendUnsigned(&text, end - call->start);
    TextAppend(&text, " us)");
    TextEndLine(&text);
    if (r.remark != NULL) TextAppend(&text, r.remark);
    if (r.dumpLength > 0) AppendDump(&text, r.dumpLabel, r.dump, r.dumpLength);
    TextAppendBytes(&text, call->noteText.data, call->noteText.length);
    TraceEmit(text.data, text.length);
    SetThreadLastError(lastError);
}

// What the staging buffers could hold of a transfer the device reported.
size_t MovedBytes(int32_t count, int32_t transferred) {
    if (count < 0 || transferred < 0) return 0;
    size_t n = static_cast<size_t>(transferred);
    if (n > static_cast<size_t>(count)) n = static_cast<size_t>(count);
    return n < SEVRINPORT_BUFFER_SIZE ? n : SEVRINPORT_BUFFER_SIZE;
}

// The line a device gives of itself, when it has one.
void AppendDescription(TraceText *text, const DeviceDescription &description) {
    if (description.label == NULL) return;
    TextAppendLabel(text, description.label);
    TextAppend(text, description.text);
    TextEndLine(text);
}

} // namespace

int32_t TraceOpenComm32(OpenCommParams *params, int32_t (*call)(OpenCommParams *)) {
    TraceCall trace;
    BeginCall(&trace);
    Report r = StartReport("OpenComm32", kOpenSlots, params);
    // The close of the port before belongs to this call and shows under it.
    const DeviceHandle previous = g_portContext.handle;
    const uint32_t lastError = CallJudged(trace, &r, call, params, -1);
    char remark[160 + kDeviceDescriptionSize];
    TraceText text = TraceTextIn(remark, sizeof remark);
    // A failed close shows its dialog, and the open goes no further.
    const bool closeFailed = params != NULL && previous > 0 && trace.dialogs > 0;
    if (params != NULL && previous > 0) {
        TextAppendLabel(&text, closeFailed ? "not closed" : "closed");
        TextAppend(&text, "handle ");
        TextAppendSigned(&text, previous);
        TextAppend(&text, ", the port open before");
        TextEndLine(&text);
    }
    if (params != NULL && !closeFailed) {
        // The name the open gave the device.
        char name[32] = "\\\\.\\COM";
        TraceText device = {name, sizeof name, strlen(name)};
        TextAppendSigned(&device, params->portNumber);
        DeviceDescription reached;
        DeviceDescribeOpen(name, r.result, &reached);
        AppendDescription(&text, reached);
    }
    if (text.length > 0) r.remark = remark;
    EndCall(&trace, r, lastError);
    return r.result;
}

int32_t TraceCloseComm32(CloseCommParams *params, int32_t (*call)(CloseCommParams *)) {
    TraceCall trace;
    BeginCall(&trace);
    Report r = StartReport("CloseComm32", kCloseSlots, params);
    const uint32_t lastError = CallJudged(trace, &r, call, params, 0);
    EndCall(&trace, r, lastError);
    return r.result;
}

int32_t TraceSetCommState32(CommStateParams *params, int32_t (*call)(CommStateParams *)) {
    TraceCall trace;
    BeginCall(&trace);
    Report r = StartReport("SetCommState32", kStateSlots, params);
    const uint32_t lastError = CallJudged(trace, &r, call, params, 0);
    char remark[80 + kDeviceDescriptionSize];
    TraceText text = TraceTextIn(remark, sizeof remark);
    if (params != NULL) {
        DeviceDescription left;
        DeviceDescribeSettings(g_portContext.handle, &left);
        AppendDescription(&text, left);
    }
    if (text.length > 0) r.remark = remark;
    EndCall(&trace, r, lastError);
    return r.result;
}

int32_t TraceWriteBuff32(const char *source, int32_t (*call)(const char *)) {
    TraceCall trace;
    BeginCall(&trace);
    Report r = StartStringReport("WriteBuff32", source);
    r.result = call(source);
    const uint32_t lastError = ThreadLastError();
    r.string = g_portContext.writeBuffer;
    r.stringLength = g_portContext.writeBufferUsed;
    EndCall(&trace, r, lastError);
    return r.result;
}

int32_t TraceWriteComm32(CommIoParams *params, int32_t (*call)(CommIoParams *)) {
    TraceCall trace;
    BeginCall(&trace);
    Report r = StartReport("WriteComm32", kWriteSlots, params);
    r.result = call(params);
    const uint32_t lastError = ThreadLastError();
    r.failed = r.result == -1;
    if (params != NULL) {
        // A reported failure keeps its code in the record; a silent one
        // leaves it where the call left it.
        r.error = trace.dialogs > 0 ? static_cast<uint32_t>(params->error) : lastError;
        r.dumpLabel = "sent";
        r.dump = g_portContext.writeBuffer;
        r.dumpLength = MovedBytes(params->count, params->transferred);
    }
    EndCall(&trace, r, lastError);
    return r.result;
}

int32_t TraceReadComm32(CommIoParams *params, int32_t (*call)(CommIoParams *)) {
    TraceCall trace;
    BeginCall(&trace);
    Report r = StartReport("ReadComm32", kReadSlots, params);
    r.result = call(params);
    const uint32_t lastError = ThreadLastError();
    r.failed = r.result == -1;
    if (params != NULL) {
        r.error = static_cast<uint32_t>(params->error);
        r.dumpLabel = "received";
        r.dump = g_portContext.readBuffer;
        r.dumpLength = MovedBytes(params->count, params->transferred);
    }
    EndCall(&trace, r, lastError);
    return r.result;
}

int32_t TraceReadBuff32(char *destination, int32_t (*call)(char *)) {
    TraceCall trace;
    BeginCall(&trace);
    Report r = StartStringReport("ReadBuff32", destination);
    r.result = call(destination);
    const uint32_t lastError = ThreadLastError();
    r.stringArrow = "-> ";
    r.string = reinterpret_cast<const unsigned char *>(destination);
    r.stringLength = SEVRINPORT_READBUFF_SIZE;
    r.dumpLabel = "handed out";
    r.dump = r.string;
    r.dumpLength = destination != NULL ? SEVRINPORT_READBUFF_SIZE : 0;
    EndCall(&trace, r, lastError);
    return r.result;
}

int32_t TraceGetCommError32(CommErrorParams *params, int32_t (*call)(CommErrorParams *)) {
    TraceCall trace;
    BeginCall(&trace);
    Report r = StartReport("GetCommError32", kErrorSlots, params);
    r.result = call(params);
    const uint32_t lastError = ThreadLastError();
    r.failed = r.result == 0;
    if (params != NULL) r.error = static_cast<uint32_t>(params->errors);
    EndCall(&trace, r, lastError);
    return r.result;
}

// A note goes under the call in progress on this thread; one made outside
// any call is written on its own.
static void Note(const char *label, const char *first, const char *between, const char *second, const char *after,
                 bool isDialog) {
    const uint32_t saved = ThreadLastError();
    TraceCall *call = static_cast<TraceCall *>(TraceThreadCall());
    char line[kNotesSize];
    TraceText own = TraceTextIn(line, sizeof line);
    TraceText *text = call != NULL ? &call->noteText : &own;
    TextAppendLabel(text, label);
    TextAppendQuoted(text, reinterpret_cast<const unsigned char *>(first), strlen(first));
    if (second != NULL) {
        TextAppend(text, between);
        TextAppendQuoted(text, reinterpret_cast<const unsigned char *>(second), strlen(second));
    }
    TextAppend(text, after);
    TextEndLine(text);
    if (call != NULL) {
        if (!call->noted) call->errorAtNote = saved;
        call->noted = true;
        if (isDialog) ++call->dialogs;
    } else {
        TraceEmit(own.data, own.length);
    }
    SetThreadLastError(saved);
}

void TraceDialog(const char *body, const char *title, bool shown) {
    Note("dialog", body, " title ", title, shown ? "" : " not shown ([Dialogs] Show=no)", true);
}

void TraceLogEntry(const char *text) { Note("log entry", text, "", NULL, "", false); }
