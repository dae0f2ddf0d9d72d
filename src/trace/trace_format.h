// The trace as a file a program reads back (a replay, the port checker,
// its viewer): what its writer promises every reader, in one place. The
// writer makes its lines from these tables and words and the readers
// parse them by the same ones, so the two cannot drift apart; a reader
// that shows a recording walks kTraceCalls for the calls and their slots.
//
//   <secs> pid <pid> Sevrinport trace format 2, library ..., program ..., ...
//       settings   [Ports] COM9="rfc2217://10.0.0.5:4001"
//   <secs> pid <pid> tid <tid> <call> begun {slots}
//   <secs> pid <pid> tid <tid> <call> {slots} -> {slots} = <result>[ failed: 0x<hex>:<dec>[ <message>]] (<us> us)
//       sent       0000  57 0d                                            W.
//   <secs> pid <pid> Sevrinport unloaded
#ifndef SEVRINPORT_TRACE_TRACE_FORMAT_H
#define SEVRINPORT_TRACE_TRACE_FORMAT_H

#include "sevrinport.h"

#include <stddef.h>
#include <stdint.h>

// The version its first line names; a change that an older reader would
// misread takes a new one.
const int kTraceFormatVersion = 2;
// No line is longer, its CR LF included: a reader refuses a longer one as
// not written by the trace.
const size_t kTraceMaxLine = 8192;
// The most bytes one call stages, moves or hands out, and so the most one
// call's dump (or one line of a hand-written device) holds.
const uint32_t kTraceCallBytes = SEVRINPORT_BUFFER_SIZE;
// The bytes in one row of a dump.
const size_t kTraceDumpRow = 16;
const size_t kTraceMaxSlots = 5;

// The bytes a call asked to move that its staging buffer holds: a longer
// count moves the buffer's worth.
constexpr uint32_t TraceStagedBytes(int32_t count) {
    return count <= 0                                       ? 0
           : static_cast<uint32_t>(count) < kTraceCallBytes ? static_cast<uint32_t>(count)
                                                            : kTraceCallBytes;
}

// What a transfer's dump holds: the bytes it moved, as far as its staging
// buffer holds them, whatever its record claims.
constexpr uint32_t TraceMovedBytes(int32_t count, int32_t transferred) {
    return transferred <= 0 ? 0 : TraceStagedBytes(transferred < count ? transferred : count);
}

// The eight calls, in the order of kTraceCalls.
enum RecordedCall {
    kCallOpen,
    kCallClose,
    kCallSetState,
    kCallWriteBuff,
    kCallWrite,
    kCallRead,
    kCallReadBuff,
    kCallQuery,
    kCallKinds
};

// One slot of a call's record as the trace shows it, "name=value".
struct TraceSlot {
    const char *name;
    size_t offset; // in the call's record
};

// How one call's lines look.
struct TraceCallFormat {
    const char *name;
    // The record's slots in the order shown; none for the buffer calls,
    // which show the string they staged or handed out (after
    // `stringArrow`) in their place.
    const TraceSlot *slots;
    size_t slotCount;
    const char *stringArrow;
    // The label of the rows that dump the bytes it moved; NULL for none.
    const char *dumpLabel;
};

constexpr TraceSlot kTraceOpenSlots[] = {{"portNumber", offsetof(OpenCommParams, portNumber)},
                                         {"handle", offsetof(OpenCommParams, handle)}};
constexpr TraceSlot kTraceCloseSlots[] = {{"handle", offsetof(CloseCommParams, handle)}};
constexpr TraceSlot kTraceStateSlots[] = {{"baudRate", offsetof(CommStateParams, baudRate)},
                                          {"parity", offsetof(CommStateParams, parity)},
                                          {"dataBits", offsetof(CommStateParams, dataBits)},
                                          {"stopBits", offsetof(CommStateParams, stopBits)},
                                          {"status", offsetof(CommStateParams, status)}};
// WriteComm32 does not read slot 0, so the trace does not show it.
constexpr TraceSlot kTraceWriteSlots[] = {{"count", offsetof(CommIoParams, count)},
                                          {"transferred", offsetof(CommIoParams, transferred)},
                                          {"error", offsetof(CommIoParams, error)}};
constexpr TraceSlot kTraceReadSlots[] = {{"handle", offsetof(CommIoParams, handle)},
                                         {"count", offsetof(CommIoParams, count)},
                                         {"transferred", offsetof(CommIoParams, transferred)},
                                         {"error", offsetof(CommIoParams, error)}};
constexpr TraceSlot kTraceQuerySlots[] = {{"id", offsetof(CommErrorParams, id)},
                                          {"inQueue", offsetof(CommErrorParams, inQueue)},
                                          {"errors", offsetof(CommErrorParams, errors)},
                                          {"ok", offsetof(CommErrorParams, ok)}};

template <size_t N>
constexpr TraceCallFormat TraceRecordCall(const char *name, const TraceSlot (&slots)[N], const char *dumpLabel) {
    static_assert(N <= kTraceMaxSlots, "record slots");
    return TraceCallFormat{name, slots, N, NULL, dumpLabel};
}

constexpr TraceCallFormat TraceStringCall(const char *name, const char *stringArrow, const char *dumpLabel) {
    return TraceCallFormat{name, NULL, 0, stringArrow, dumpLabel};
}

// Labels of the lines under a call, each padded to kTraceLabelWidth (or
// one blank past it) after kTraceIndent.
const char kTraceIndent[] = "    ";
const size_t kTraceLabelWidth = 11;
const char kTraceSentLabel[] = "sent";
const char kTraceReceivedLabel[] = "received";
const char kTraceHandedOutLabel[] = "handed out";
const char kTraceLogEntryLabel[] = "log entry";
const char kTraceDialogLabel[] = "dialog";
const char kTraceSettingsLabel[] = "settings"; // under the first line
const char kTraceClosedLabel[] = "closed";     // under an open: the port open before
const char kTraceNotClosedLabel[] = "not closed";

constexpr TraceCallFormat kTraceCalls[kCallKinds] = {
    TraceRecordCall("OpenComm32", kTraceOpenSlots, NULL),
    TraceRecordCall("CloseComm32", kTraceCloseSlots, NULL),
    TraceRecordCall("SetCommState32", kTraceStateSlots, NULL),
    TraceStringCall("WriteBuff32", "", NULL),
    TraceRecordCall("WriteComm32", kTraceWriteSlots, kTraceSentLabel),
    TraceRecordCall("ReadComm32", kTraceReadSlots, kTraceReceivedLabel),
    TraceStringCall("ReadBuff32", "-> ", kTraceHandedOutLabel),
    TraceRecordCall("GetCommError32", kTraceQuerySlots, NULL),
};

// The slots a reader takes, by their place in kTraceCalls.
enum RecordedSlot {
    kOpenPort = 0,
    kOpenHandle = 1,
    kCloseHandle = 0,
    kWriteCount = 0,
    kWriteTransferred = 1,
    kReadHandle = 0,
    kReadCount = 1,
    kReadTransferred = 2,
    kQueryInQueue = 1,
    kQueryErrors = 2
};

constexpr bool TraceSameWord(const char *a, const char *b) {
    return *a == *b && (*a == '\0' || TraceSameWord(a + 1, b + 1));
}
constexpr bool TraceSlotIs(RecordedCall call, RecordedSlot slot, const char *name) {
    return static_cast<size_t>(slot) < kTraceCalls[call].slotCount &&
           TraceSameWord(kTraceCalls[call].slots[slot].name, name);
}
static_assert(TraceSlotIs(kCallOpen, kOpenPort, "portNumber") && TraceSlotIs(kCallOpen, kOpenHandle, "handle") &&
                  TraceSlotIs(kCallClose, kCloseHandle, "handle") && TraceSlotIs(kCallWrite, kWriteCount, "count") &&
                  TraceSlotIs(kCallWrite, kWriteTransferred, "transferred") &&
                  TraceSlotIs(kCallRead, kReadHandle, "handle") && TraceSlotIs(kCallRead, kReadCount, "count") &&
                  TraceSlotIs(kCallRead, kReadTransferred, "transferred") &&
                  TraceSlotIs(kCallQuery, kQueryInQueue, "inQueue") && TraceSlotIs(kCallQuery, kQueryErrors, "errors"),
              "the slots a reader takes are where the table shows them");

// The words of a head line: after its time, "pid N ", then either the
// first line, the unload, or "tid N " and a call's name and one of its
// forms.
const char kTracePidWords[] = "pid ";
const char kTraceTidWords[] = "tid ";
const char kTraceUnloadedWords[] = "Sevrinport unloaded";
const char kTraceBegunWords[] = "begun ";        // then the slots as the caller filled them
const char kTraceDialogUpWords[] = "dialog up "; // then the text, kTraceTitleWords and the title
const char kTraceTitleWords[] = " title ";
const char kTraceNoRecordWords[] = "NULL"; // a call given no record
const char kTraceArrowWords[] = " -> ";    // between the slots before and after
const char kTraceResultWords[] = " = ";
const char kTraceFailedWords[] = " failed: ";
const char kTraceDurationWords[] = " us)"; // after " (" and the microseconds the call took

// The first line: these words and the version, then its parts in the order
// below, each after ", " and beginning with its word. A recording's first
// line gives them all but the rotation (a trace to the debugger has none);
// a hand-written device's first line has no time or process, and its one
// part is kTraceHandWrittenWords.
const char kTraceFirstWords[] = "Sevrinport trace format ";
const char kTracePartSeparator[] = ", ";
const char kTraceHandWrittenWords[] = "hand-written";
enum TraceFirstPart {
    kFirstLibrary,  // "library 4.0.0.6 64-bit \"C:\\\\plant\\\\Sevrinport.dll\""
    kFirstProgram,  // "program \"C:\\\\plant\\\\line3.exe\""
    kFirstLoaded,   // "loaded 2026-12-23 01:40:12.345 local time"
    kFirstSettings, // "settings \"C:\\\\plant\\\\Sevrinport.ini\"", or kTraceNoSettingsWords
    kFirstRotation, // "past 16777216 bytes the file moves to \"...\""
    kFirstParts
};
const char *const kTraceFirstPartWords[kFirstParts] = {"library ", "program ", "loaded ", "settings ", "past "};
const char kTraceLocalTimeWords[] = " local time";
const char kTraceNoSettingsWords[] = "no settings file";
const char kTraceMovesToWords[] = " bytes the file moves to ";

#endif
