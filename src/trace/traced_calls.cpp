// The traced path of each export: the record's slots before and after, the
// result and, for a failed call, its error; then the bytes it moved and
// what it showed or logged, all written together when it returns so that
// nothing of another thread's comes between them. A call that can wait on
// its device says first that it has begun, and a dialog says when it comes
// up, so that the trace of a hung application ends with where it hangs. What the call did comes
// from the call itself (its CallOutcome); the trace only shows it.
//
// The caller's last error is kept around every piece of the trace's own
// work, so that the call itself sees, and leaves behind, what it would
// without the trace.
#include "trace.h"

#include "../device/serial_device.h"
#include "../thread/error_text.h"
#include "../thread/last_error.h"
#include "trace_format.h"
#include "trace_process.h"
#include "trace_writer.h"

#include <stddef.h>
#include <string.h>

namespace {

const size_t kNotesSize = 3072;
// A call line with a 1024-byte string escaped, a 1024-byte dump, the lines
// of its own and the notes.
const size_t kBlockSize = 16384;

// One call being traced, on its thread's stack. A call made while its
// dialog is up (from the dialog's message loop) is traced on its own and
// gives the slot back to the outer one.
struct CallShape;

struct TraceCall {
    TraceCall *outer;
    const CallShape *shape;
    uint64_t start;
    char notes[kNotesSize];
    BoundedText noteText;
};

// Which calls say that they have begun: those that can wait on the device.
enum BegunLine {
    kNoBegunLine,
    kBegunLine,
    kBegunLineIfQueryWaits, // on a port whose line query waits (a network port's)
};

// How the trace shows one export: its lines' format, and what the writer
// adds to them.
struct CallShape {
    const TraceCallFormat &format;
    BegunLine begun;
    // Lines of its own under the call; NULL when it has none.
    void (*appendRemarks)(BoundedText *text, const CallOutcome &outcome);
};

// The line a device gives of itself, when it has one.
void AppendDescription(BoundedText *text, const DeviceDescription &description) {
    if (description.label == NULL) return;
    TextAppendLabel(text, description.label);
    TextAppend(text, description.text);
    TextEndLine(text);
}

// The open's close of the port before belongs to it and shows under it,
// then where the open reached.
void AppendOpenRemarks(BoundedText *text, const CallOutcome &outcome) {
    if (outcome.previous != kNoDevice) {
        TextAppendLabel(text, outcome.previousClosed ? kTraceClosedLabel : kTraceNotClosedLabel);
        TextAppend(text, "handle ");
        TextAppendSigned(text, outcome.previous);
        TextAppend(text, ", the port open before");
        TextEndLine(text);
    }
    if (outcome.deviceName == NULL) return;
    AppendDescription(text, outcome.opened);
}

void AppendSettingsRemarks(BoundedText *text, const CallOutcome &outcome) {
    if (outcome.device == kNoDevice) return;
    DeviceDescription settings;
    DeviceDescribeSettings(outcome.device, &settings);
    AppendDescription(text, settings);
}

void AppendWriteRemarks(BoundedText *text, const CallOutcome &outcome) {
    if (outcome.device == kNoDevice) return;
    DeviceDescription write;
    DeviceDescribeWrite(outcome.device, &write);
    AppendDescription(text, write);
}

// A close waits on nothing the application could be stuck in: a driver's
// close returns.
const CallShape kOpenComm32 = {kTraceCalls[kCallOpen], kBegunLine, AppendOpenRemarks};
const CallShape kCloseComm32 = {kTraceCalls[kCallClose], kNoBegunLine, NULL};
const CallShape kSetCommState32 = {kTraceCalls[kCallSetState], kBegunLine, AppendSettingsRemarks};
const CallShape kWriteBuff32 = {kTraceCalls[kCallWriteBuff], kNoBegunLine, NULL};
const CallShape kWriteComm32 = {kTraceCalls[kCallWrite], kBegunLine, AppendWriteRemarks};
const CallShape kReadComm32 = {kTraceCalls[kCallRead], kBegunLine, NULL};
const CallShape kReadBuff32 = {kTraceCalls[kCallReadBuff], kNoBegunLine, NULL};
const CallShape kGetCommError32 = {kTraceCalls[kCallQuery], kBegunLineIfQueryWaits, NULL};

int32_t SlotValue(const void *record, const TraceSlot &slot) {
    int32_t value;
    memcpy(&value, static_cast<const unsigned char *>(record) + slot.offset, sizeof value);
    return value;
}

void BeginCall(TraceCall *call, const CallShape &shape) {
    const LastErrorKept kept;
    call->outer = static_cast<TraceCall *>(TraceThreadCall());
    call->shape = &shape;
    call->start = TraceElapsed();
    call->noteText = TextIn(call->notes, sizeof call->notes);
    TraceSetThreadCall(call);
}

void AppendSlots(BoundedText *text, const TraceCallFormat &format, const int32_t *values) {
    TextAppend(text, "{");
    for (size_t i = 0; i < format.slotCount; ++i) {
        if (i > 0) TextAppend(text, " ");
        TextAppend(text, format.slots[i].name);
        TextAppend(text, "=");
        TextAppendSigned(text, values[i]);
    }
    TextAppend(text, "}");
}

// Sixteen bytes a row: offset, the bytes in hexadecimal, the printable ones.
// A dump is most of what a traced transfer costs, so each row is made whole
// in place and appended at once.
void AppendDump(BoundedText *text, const char *label, const unsigned char *bytes, size_t count) {
    // The label's columns, the offset and two blanks, the bytes, a blank,
    // the printable ones, CR LF.
    char row[16 + 6 + kTraceDumpRow * 3 + 1 + kTraceDumpRow + 2];
    BoundedText lead = TextIn(row, sizeof row);
    TextAppendLabel(&lead, label);
    char *const offset = row + lead.length;
    char *const hex = offset + 6;
    char *const printable = hex + kTraceDumpRow * 3 + 1;
    offset[4] = offset[5] = ' ';
    hex[kTraceDumpRow * 3] = ' ';
    for (size_t at = 0; at < count; at += kTraceDumpRow) {
        HexDigitsInto(offset, static_cast<uint32_t>(at), 4);
        size_t n = count - at;
        if (n > kTraceDumpRow) n = kTraceDumpRow;
        for (size_t i = 0; i < n; ++i) {
            const unsigned char c = bytes[at + i];
            HexDigitsInto(hex + i * 3, c, 2);
            hex[i * 3 + 2] = ' ';
            printable[i] = c >= 0x20 && c <= 0x7e ? static_cast<char>(c) : '.';
        }
        if (n < kTraceDumpRow) memset(hex + n * 3, ' ', (kTraceDumpRow - n) * 3);
        printable[n] = '\r';
        printable[n + 1] = '\n';
        TextAppendBytes(text, row, static_cast<size_t>(printable + n + 2 - row));
    }
}

// "12.345678 pid 4242 tid 7 WriteComm32 ", as every line of a call begins.
void AppendCallHead(BoundedText *text, uint64_t at, const CallShape &shape) {
    TextAppendHead(text, at);
    TextAppend(text, kTraceTidWords);
    TextAppendUnsigned(text, TraceThreadId());
    TextAppend(text, " ");
    TextAppend(text, shape.format.name);
    TextAppend(text, " ");
}

// Written as the call starts, stamped as its call line will be.
void EmitBegun(const TraceCall &call, const void *record, const int32_t *before) {
    const LastErrorKept kept;
    char line[512];
    BoundedText text = TextIn(line, sizeof line);
    AppendCallHead(&text, call.start, *call.shape);
    TextAppend(&text, kTraceBegunWords);
    if (record == NULL) {
        TextAppend(&text, kTraceNoRecordWords);
    } else {
        AppendSlots(&text, call.shape->format, before);
    }
    TextEndLine(&text);
    TraceEmit(text.data, text.length);
}

// What a call whose begun line depends on its port needs for it, handed to
// its outcome, which calls back as the call reaches the port.
struct PendingBegun {
    const TraceCall *call;
    const void *record;
    const int32_t *before;
};

void BegunIfQueryWaits(void *pending, DeviceHandle handle) {
    const LastErrorKept kept;
    const PendingBegun &p = *static_cast<const PendingBegun *>(pending);
    if (DeviceLineQueryWaits(handle)) EmitBegun(*p.call, p.record, p.before);
}

void EndCall(TraceCall *call, const CallShape &shape, const void *record, const int32_t *before, int32_t result,
             const CallOutcome &outcome) {
    TraceSetThreadCall(call->outer);
    const uint64_t end = TraceElapsed();
    char block[kBlockSize];
    BoundedText text = TextIn(block, sizeof block);
    AppendCallHead(&text, call->start, shape);
    const TraceCallFormat &format = shape.format;
    if (record == NULL) {
        TextAppend(&text, kTraceNoRecordWords);
    } else if (format.slots == NULL) {
        TextAppend(&text, format.stringArrow);
        TextAppendQuoted(&text, outcome.bytes, outcome.byteCount);
    } else {
        int32_t after[kTraceMaxSlots] = {0};
        for (size_t i = 0; i < format.slotCount; ++i) after[i] = SlotValue(record, format.slots[i]);
        AppendSlots(&text, format, before);
        TextAppend(&text, kTraceArrowWords);
        AppendSlots(&text, format, after);
    }
    TextAppend(&text, kTraceResultWords);
    TextAppendSigned(&text, result);
    if (outcome.failed) {
        TextAppend(&text, kTraceFailedWords);
        TextAppendErrorCode(&text, outcome.error);
        char message[256];
        message[0] = '\0';
        if (outcome.error != 0) PlatformErrorText(outcome.error, message, sizeof message);
        if (message[0] != '\0') TextAppend(&text, " ");
        TextAppend(&text, message);
    }
    TextAppend(&text, " (");
    TextAppendUnsigned(&text, end - call->start);
    TextAppend(&text, kTraceDurationWords);
    TextEndLine(&text);
    if (shape.appendRemarks != NULL) shape.appendRemarks(&text, outcome);
    if (format.dumpLabel != NULL) AppendDump(&text, format.dumpLabel, outcome.bytes, outcome.byteCount);
    TextAppendBytes(&text, call->noteText.data, call->noteText.length);
    TraceEmit(text.data, text.length);
}

// Every export's traced path: the slots as the caller filled them, the
// call, and what it did.
template <typename Record>
int32_t Traced(const CallShape &shape, Record *record, int32_t (*call)(Record *, CallOutcome *)) {
    TraceCall trace;
    BeginCall(&trace, shape);
    const TraceCallFormat &format = shape.format;
    int32_t before[kTraceMaxSlots] = {0};
    for (size_t i = 0; record != NULL && i < format.slotCount; ++i) before[i] = SlotValue(record, format.slots[i]);
    CallOutcome outcome;
    PendingBegun pending = {&trace, record, before};
    if (shape.begun == kBegunLine) EmitBegun(trace, record, before);
    if (shape.begun == kBegunLineIfQueryWaits) outcome.WatchReach(BegunIfQueryWaits, &pending);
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

// A dialog on the screen holds its call until someone dismisses it: its
// line goes out as it comes up, not with the call's.
static void EmitDialogUp(const TraceCall &call, const char *body, const char *title) {
    const LastErrorKept kept;
    char line[kTraceMaxLine];
    BoundedText text = TextIn(line, sizeof line);
    AppendCallHead(&text, TraceElapsed(), *call.shape);
    TextAppend(&text, kTraceDialogUpWords);
    TextAppendQuoted(&text, reinterpret_cast<const unsigned char *>(body), strlen(body));
    TextAppend(&text, kTraceTitleWords);
    TextAppendQuoted(&text, reinterpret_cast<const unsigned char *>(title), strlen(title));
    TextEndLine(&text);
    TraceEmit(text.data, text.length);
}

void TraceDialog(const char *body, const char *title, bool shown) {
    const LastErrorKept kept;
    Note(kTraceDialogLabel, body, kTraceTitleWords, title, shown ? "" : " not shown ([Dialogs] Show=no)");
    const TraceCall *call = static_cast<const TraceCall *>(TraceThreadCall());
    if (shown && call != NULL) EmitDialogUp(*call, body, title);
}

void TraceLogEntry(const char *text) { Note(kTraceLogEntryLabel, text, "", NULL, ""); }
