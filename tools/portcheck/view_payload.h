// What the view's page draws, gathered line by line in the one pass over a
// recording and packed as one block of bytes for the page's script: the
// header, the lanes (one per port, and per thread where several called),
// one entry per call (or dialog, process start, unload)
// in columns, the bytes each data call moved, and the recording's own text,
// from which the page shows each call's lines.
//
// Layout, little-endian; a text is a u32 length and its bytes; each column
// begins on a multiple of 8. The recording's text comes first, so that it
// is gathered where it is packed and never copied:
//   "SPV1", 4 zero bytes, f64 text bytes, the text,
//   u32 lines, u8 hand-written, text name,
//   u32 calls, each text the call's name (a kind below 100 is its index),
//   u32 header lines, each u8 depth and text,
//   u32 lanes, each text label and text sublabel,
//   u32 events, then the columns: f64 start (us), f64 duration (us),
//     u32 lane (0xffffffff: not drawn), u8 kind, u8 flags, i32 result,
//     u32 code, u32 line, u32 tid, u32 session, f64 text offset, u32 text length,
//     f64 byte offset, u32 byte count,
//   f64 bytes, the bytes.
#ifndef PORTCHECK_VIEW_PAYLOAD_H
#define PORTCHECK_VIEW_PAYLOAD_H

#include "recording_sessions.h"

#include <stdint.h>

#include <string>
#include <vector>

// An entry's kind: a RecordedCall, or one of these.
const uint8_t kEventDialog = 100;
const uint8_t kEventProcess = 101;
const uint8_t kEventUnloaded = 102;

// An entry's flags.
const uint8_t kFlagFailed = 1;
const uint8_t kFlagDialog = 2;
const uint8_t kFlagLogEntry = 4;
const uint8_t kFlagSettingsRefused = 8;
const uint8_t kFlagDivergence = 16;
const uint8_t kFlagNoRecord = 32;
// A call that moves bytes on the wire, the way its dump rows are labelled.
const uint8_t kFlagSends = 64;
const uint8_t kFlagReceives = 128;

struct ViewEvent {
    double startUs;
    double durationUs;
    int process; // -1: none (a hand-written device)
    uint32_t lane;
    uint8_t kind;
    uint8_t flags;
    int32_t result;
    uint32_t code;
    uint32_t line;
    uint32_t tid;
    uint32_t session; // its number among the port's sessions in its process, 0 for none
    uint64_t textOffset;
    uint32_t textLength;
    uint64_t byteOffset;
    uint32_t byteCount;
};

struct ViewPayload {
    bool handWritten = false; // set before the first line
    std::vector<ViewEvent> events;
    std::vector<uint8_t> bytes; // what the data calls moved, in order
    // The packed block as it grows: its head, then the recording line by
    // line with CR LF; the rest follows when it is packed.
    std::vector<uint8_t> packed;
    // A call's begun line, while only its own dialog has come since: the
    // call's lines then begin there.
    bool begunOpen = false;
    uint32_t begunPid = 0;
    uint32_t begunTid = 0;
    RecordedCall begunCall = kCallOpen;
    uint64_t begunOffset = 0;
};

// Before the first line: the recording's kind and size, so that its text
// is gathered in one allocation.
void StartViewPayload(ViewPayload *payload, bool handWritten, uint64_t recordingBytes);

// Takes one line of the pass (what RecordingLineSink is handed).
void TakeViewLine(ViewPayload *payload, const RecordingLine &line, const RecordedLine &parsed, int process);

// The packed block in two parts, to be packed one after the other: the
// head with the text, as the pass gathered it, and the rest.
struct ViewPacked {
    std::vector<uint8_t> text;
    std::vector<uint8_t> rest;
};

// Packs what the pass gathered, with the header and lanes from contents.
ViewPacked PackViewPayload(ViewPayload *payload, const RecordingContents &contents, const std::string &name);

#endif
