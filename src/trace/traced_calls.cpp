// The traced path of each export: the record's slots before and after, the
// result and, for a failed call, its error; then the bytes it moved and
// what it showed or logged, all written together when it returns so that
// nothing of another thread's comes between them. What the call did comes
// from the call itself (its CallOutcome); the trace only shows it.
//
// The caller's last error is kept around every piece of the trace's own
// work, so that the call itself sees, and leaves behind, what it would
// without the trace.
#include "trace.h"

#include "../device/serial_device.h"
#include "../thread/last_error.h"
#include "trace_process.h"
#include "trace_writer.h"

#include <stddef.h>
#include <string.h>

namespace {

const size_t kNotesSize = 3072;
// A call line with a 1024-byte string escaped, a 1024-byte dump, the lines
// of its own and the notes.
const size_t kBlockSize = 16384;
const size_t kMaxSlots = 5;
const size_t kDumpRow = 16;

// One call being traced, on its thread's stack. A call made while its
// dialog is up (from the dialog's message loop) is traced on its own and
// gives the slot back to the outer one.
struct TraceCall {
    TraceCall *outer;
    uint64_t start;
    char notes[kNotesSize];
    BoundedText noteText;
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

// How the trace shows one export: all that differs between the eight.
struct CallShape {
    const char *name;
    // The record's slots; none for the buffer calls, which show the string
    // they staged or handed out (after `stringArrow`) in their place.
    const Slot *slots;
    size_t slotCount;
    const char *stringArrow;
    // The bytes the call moved, as rows under it; NULL shows none.
    const char *dumpLabel;
    // Lines of its own under the call; NULL when it has none.
    void (*appendRemarks)(BoundedText *text, const CallOutcome &outcome);
};

template <size_t N>
constexpr CallShape RecordShape(const char *name, const Slot (&slots)[N], const char *dumpLabel,
                                void (*appendRemarks)(BoundedText *, const CallOutcome &)) {
    static_assert(N <= kMaxSlots, "record slots");
    return CallShape{name, slots, N, NULL, dumpLabel, appendRemarks};
}

constexpr CallShape StringShape(const char *name, const char *stringArrow, const char *dumpLabel) {
    return CallShape{name, NULL, 0, stringArrow, dumpLabel, NULL};
}

// The open's close of the port before belongs to it and shows under it,
// then where the open reached.
// The line a device gives of itself, when it has one.
void AppendDescription(BoundedText *text, const DeviceDescription &description) {
    if (description.label == NULL) return;
    TextAppendLabel(text, description.label);
    TextAppend(text, description.text);
    TextEndLine(text);
}

void AppendOpenRemarks(BoundedText *text, const CallOutcome &outcome) {
    if (outcome.previous != kNoDevice) {
        TextAppendLabel(text, outcome.previousClosed ? "closed" : "not closed");
        TextAppend(text, "handle ");
        TextAppendSigned(text, outcome.previous);
        TextAppend(text, ", the port open before");
        TextEndLine(text);
    }
    if (outcome.deviceName == NULL) return;
    DeviceDescription reached;
    DeviceDescribeOpen(outcome.deviceName, outcome.device, &reached);
    AppendDescription(text, reached);
}

void AppendSettingsRemarks(BoundedText *text, const CallOutcome &outcome) {
    if (outcome.device == kNoDevice) return;
    DeviceDescription settings;
    DeviceDescribeSettings(outcome.device, &settings);
    AppendDescription(text, settings);
}

const CallShape kOpenComm32 = RecordShape("OpenComm32", kOpenSlots, NULL, AppendOpenRemarks);
const CallShape kCloseComm32 = RecordShape("CloseComm32", kCloseSlots, NULL, NULL);
const CallShape kSetCommState32 = RecordShape("SetCommState32", kStateSlots, NULL, AppendSettingsRemarks);
const CallShape kWriteBuff32 = StringShape("WriteBuff32", "", NULL);
const CallShape kWriteComm32 = RecordShape("WriteComm32", kWriteSlots, "sent", NULL);
const CallShape kReadComm32 = RecordShape("ReadComm32", kReadSlots, "received", NULL);
const CallShape kReadBuff32 = StringShape("ReadBuff32", "-> ", "handed out");
const CallShape kGetCommError32 = RecordShape("GetCommError32", kErrorSlots, NULL, NULL);

int32_t SlotValue(const void *record, const Slot &slot) {
    int32_t value;
    memcpy(&value, static_cast<const unsigned char *>(record) + slot.offset, sizeof value);
    return value;
}

void BeginCall(TraceCall *call) {
    const LastErrorKept kept;
    call->outer = static_cast<TraceCall *>(TraceThreadCall());
    call->start = TraceElapsed();
    call->noteText = TextIn(call->notes, sizeof call->notes);
    TraceSetThreadCall(call);
}

void AppendSlots(BoundedText *text, const CallShape &shape, const int32_t *values) {
    TextAppend(text, "{");
    for (size_t i = 0; i < shape.slotCount; ++i) {
        if (i > 0) TextAppend(text, " ");
        TextAppend(text, shape.slots[i].name);
        TextAppend(text, "=");
        TextAppendSigned(text, values[i]);
    }
    TextAppend(text, "}");
}

// Sixteen bytes a row: offset, the bytes in hexadecimal, the printable ones.
void AppendDump(BoundedText *text, const char *label, const unsigned char *bytes, size_t count) {
    for (size_t row = 0; row < count; row += kDumpRow) {
        TextAppendLabel(text, label);
        char offset[6] = {'0', '0', '0', '0', ' ', ' '};
        HexDigitsInto(offset, static_cast<uint32_t>(row), 4);
        TextAppendBytes(text, offset, sizeof offset);
        char hex[kDumpRow * 3];
        char printable[kDumpRow];
        memset(hex, ' ', sizeof hex);
        size_t n = count - row;
        if (n > kDumpRow) n = kDumpRow;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = bytes[row + i];
            HexDigitsInto(hex + i * 3, c, 2);
            printable[i] = c >= 0x20 && c <= 0x7e ? static_cast<char>(c) : '.';
        }
        TextAppendBytes(text, hex, sizeof hex);
        TextAppend(text, " ");
        TextAppendBytes(text, printable, n);
        TextEndLine(text);
    }
}

void EndCall(TraceCall *call, const CallShape &shape, const void *record, const int32_t *before, int32_t result,
             const CallOutcome &outcome) {
    TraceSetThreadCall(call->outer);
    const uint64_t end = TraceElapsed();
    char block[kBlockSize];
    BoundedText text = TextIn(block, sizeof block);
    TextAppendElapsed(&text, call->start);
    TextAppend(&text, " tid ");
    TextAppendUnsigned(&text, TraceThreadId());
    TextAppend(&text, " ");
    TextAppend(&text, shape.name);
    TextAppend(&text, " ");
    if (record == NULL) {
        TextAppend(&text, "NULL");
    } else if (shape.slots == NULL) {
        TextAppend(&text, shape.stringArrow);
        TextAppendQuoted(&text, outcome.bytes, outcome.byteCount);
    } else {
        int32_t after[kMaxSlots] = {0};
        for (size_t i = 0; i < shape.slotCount; ++i) after[i] = SlotValue(record, shape.slots[i]);
        AppendSlots(&text, shape, before);
        TextAppend(&text, " -> ");
        AppendSlots(&text, shape, after);
    }
    TextAppend(&text, " = ");
    TextAppendSigned(&text, result);
    if (outcome.failed) {
        TextAppend(&text, " failed: ");
        TextAppendErrorCode(&text, outcome.error);
        char message[256];
        message[0] = '\0';
        if (outcome.error != 0) TraceErrorText(outcome.error, message, sizeof message);
        if (message[0] != '\0') TextAppend(&text, " ");
        TextAppend(&text, message);
    }
    TextAppend(&text, " (");
    TextAppendUnsigned(&text, end - call->start);
    TextAppend(&text, " us)");
    TextEndLine(&text);
    if (shape.appendRemarks != NULL) shape.appendRemarks(&text, outcome);
    if (shape.dumpLabel != NULL) AppendDump(&text, shape.dumpLabel, outcome.bytes, outcome.byteCount);
    TextAppendBytes(&text, call->noteText.data, call->noteText.length);
    TraceEmit(text.data, text.length);
}

// Every export's traced path: the slots as the caller filled them, the
// call, and what it did.
template <typename Record>
int32_t Traced(const CallShape &shape, Record *record, int32_t (*call)(Record *, CallOutcome *)) {
    TraceCall trace;
    BeginCall(&trace);
    int32_t before[kMaxSlots] = {0};
    for (size_t i = 0; record != NULL && i < shape.slotCount; ++i) before[i] = SlotValue(record, shape.slots[i]);
    CallOutcome outcome;
    const int32_t result = call(record, &outcome);
    // What the call left is what its caller finds.
    const LastErrorKept kept;
    EndCall(&trace, shape, record, before, result, outcome);
    return result;
}

} // namespace

int32_t TraceOpenComm32(OpenCommParams *params, int32_t (*call)(OpenCommParams *, CallOutcome *)) {
    return Traced(kOpenComm32, params, call);
}

int32_t TraceCloseComm32(CloseCommParams *params, int32_t (*call)(CloseCommParams *, CallOutcome *)) {
    return Traced(kCloseComm32, params, call);
}

int32_t TraceSetCommState32(CommStateParams *params, int32_t (*call)(CommStateParams *, CallOutcome *)) {
    return Traced(kSetCommState32, params, call);
}

int32_t TraceWriteBuff32(const char *source, int32_t (*call)(const char *, CallOutcome *)) {
    return Traced(kWriteBuff32, source, call);
}

int32_t TraceWriteComm32(CommIoParams *params, int32_t (*call)(CommIoParams *, CallOutcome *)) {
    return Traced(kWriteComm32, params, call);
}

int32_t TraceReadComm32(CommIoParams *params, int32_t (*call)(CommIoParams *, CallOutcome *)) {
    return Traced(kReadComm32, params, call);
}

int32_t TraceReadBuff32(char *destination, int32_t (*call)(char *, CallOutcome *)) {
    return Traced(kReadBuff32, destination, call);
}

int32_t TraceGetCommError32(CommErrorParams *params, int32_t (*call)(CommErrorParams *, CallOutcome *)) {
    return Traced(kGetCommError32, params, call);
}

// A note goes under the call in progress on this thread; one made outside
// any call is written on its own.
static void Note(const char *label, const char *first, const char *between, const char *second, const char *after) {
    const LastErrorKept kept;
    TraceCall *call = static_cast<TraceCall *>(TraceThreadCall());
    char line[kNotesSize];
    BoundedText own = TextIn(line, sizeof line);
    BoundedText *text = call != NULL ? &call->noteText : &own;
    TextAppendLabel(text, label);
    TextAppendQuoted(text, reinterpret_cast<const unsigned char *>(first), strlen(first));
    if (second != NULL) {
        TextAppend(text, between);
        TextAppendQuoted(text, reinterpret_cast<const unsigned char *>(second), strlen(second));
    }
    TextAppend(text, after);
    TextEndLine(text);
    if (call == NULL) TraceEmit(own.data, own.length);
}

void TraceDialog(const char *body, const char *title, bool shown) {
    Note("dialog", body, " title ", title, shown ? "" : " not shown ([Dialogs] Show=no)");
}

void TraceLogEntry(const char *text) { Note("log entry", text, "", NULL, ""); }
