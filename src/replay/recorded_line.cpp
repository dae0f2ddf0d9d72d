// Strict on the shapes a replay reads (every number in range, every slot
// named as the trace names it, every dump row in its columns), lenient on
// the text meant for people: a platform message, a label it does not know.
#include "recorded_line.h"

#include "../text/c_string.h"

#include <string.h>

namespace {

struct Scan {
    const char *at;
    const char *end;
};

bool Literal(Scan *s, const char *text) {
    const size_t n = strlen(text);
    if (static_cast<size_t>(s->end - s->at) < n || !SameBytes(s->at, text, n)) return false;
    s->at += n;
    return true;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unsigned(Scan *s, uint64_t limit, uint64_t *value) {
    uint64_t v = 0;
    const char *start = s->at;
    while (s->at < s->end && IsDigit(*s->at)) {
        v = v * 10 + static_cast<uint64_t>(*s->at - '0');
        if (v > limit) return false;
        ++s->at;
    }
    *value = v;
    return s->at > start;
}

bool Unsigned32(Scan *s, uint32_t *value) {
    uint64_t v = 0;
    if (!Unsigned(s, 0xffffffffu, &v)) return false;
    *value = static_cast<uint32_t>(v);
    return true;
}

bool Signed32(Scan *s, int32_t *value) {
    const bool negative = Literal(s, "-");
    uint64_t v = 0;
    if (!Unsigned(s, negative ? 0x80000000u : 0x7fffffffu, &v)) return false;
    *value = negative ? static_cast<int32_t>(0 - v) : static_cast<int32_t>(v);
    return true;
}

bool Hex32(Scan *s, uint32_t *value) {
    uint32_t v = 0;
    int digits = 0;
    while (s->at < s->end && HexValue(*s->at) >= 0) {
        if (++digits > 8) return false;
        v = v << 4 | static_cast<uint32_t>(HexValue(*s->at));
        ++s->at;
    }
    *value = v;
    return digits > 0;
}

// Seconds with six decimals, as microseconds.
bool Seconds(Scan *s, uint64_t *us) {
    uint64_t whole = 0;
    if (!Unsigned(s, 999999999999u, &whole) || !Literal(s, ".")) return false;
    uint64_t fraction = 0;
    const char *start = s->at;
    if (!Unsigned(s, 999999, &fraction) || s->at - start != 6) return false;
    *us = whole * 1000000 + fraction;
    return true;
}

// A quoted text with the trace's escapes; its bytes go to `bytes` when
// given (at most kMaxLineBytes of them).
bool Quoted(Scan *s, uint8_t *bytes, uint32_t *count) {
    if (!Literal(s, "\"")) return false;
    uint32_t n = 0;
    while (s->at < s->end && *s->at != '"') {
        char c = *s->at++;
        if (c == '\\') {
            if (s->at == s->end) return false;
            const char e = *s->at++;
            if (e == 'x') {
                if (s->end - s->at < 2 || HexValue(s->at[0]) < 0 || HexValue(s->at[1]) < 0) return false;
                c = static_cast<char>(HexValue(s->at[0]) << 4 | HexValue(s->at[1]));
                s->at += 2;
            } else {
                switch (e) {
                case 'r': c = '\r'; break;
                case 'n': c = '\n'; break;
                case 't': c = '\t'; break;
                case '0': c = '\0'; break;
                case '"': c = '"'; break;
                case '\\': c = '\\'; break;
                default: return false;
                }
            }
        }
        if (bytes != NULL) {
            if (n == kMaxLineBytes) return false;
            bytes[n] = static_cast<uint8_t>(c);
        }
        ++n;
    }
    if (count != NULL) *count = n;
    return Literal(s, "\"");
}

struct CallShape {
    const char *name;
    const char *slots[kMaxRecordedSlots]; // NULL-ended; none for the buffer calls
};

const CallShape kCalls[kCallKinds] = {
    {"OpenComm32", {"portNumber", "handle", NULL}},
    {"CloseComm32", {"handle", NULL}},
    {"SetCommState32", {"baudRate", "parity", "dataBits", "stopBits", "status"}},
    {"WriteBuff32", {NULL}},
    {"WriteComm32", {"count", "transferred", "error", NULL}},
    {"ReadComm32", {"handle", "count", "transferred", "error", NULL}},
    {"ReadBuff32", {NULL}},
    {"GetCommError32", {"id", "inQueue", "errors", "ok", NULL}},
};

bool Slots(Scan *s, const CallShape &shape, int32_t *values) {
    if (!Literal(s, "{")) return false;
    for (size_t i = 0; i < kMaxRecordedSlots && shape.slots[i] != NULL; ++i) {
        if ((i > 0 && !Literal(s, " ")) || !Literal(s, shape.slots[i]) || !Literal(s, "=") || !Signed32(s, &values[i]))
            return false;
    }
    return Literal(s, "}");
}

bool Fail(ReplayRefusal *refusal, uint32_t line, const char *why) {
    return Refuse(refusal, kErrorNotARecording, line, why);
}

// "... = <result>[ failed: 0x<hex>:<dec>[ <message>]] (<us> us)", from
// after the arguments to the end.
bool Outcome(Scan *s, RecordedLine *p, uint32_t line, ReplayRefusal *refusal) {
    // The duration closes the line; the message before it is free text.
    const char *close = s->end;
    if (close - s->at < 6 || !SameBytes(close - 4, " us)", 4))
        return Fail(refusal, line, "the call line does not end in its duration, \"(N us)\"");
    const char *digits = close - 4;
    while (digits > s->at && IsDigit(digits[-1])) --digits;
    const bool framed = digits < close - 4 && digits - s->at >= 2 && digits[-1] == '(' && digits[-2] == ' ';
    if (!framed) return Fail(refusal, line, "the call line does not end in its duration, \"(N us)\"");
    Scan duration = {digits, close - 4};
    if (!Unsigned(&duration, 999999999999999u, &p->durationUs) || duration.at != duration.end)
        return Fail(refusal, line, "the call's duration is out of range");
    Scan middle = {s->at, digits - 2};
    if (!Literal(&middle, " = ") || !Signed32(&middle, &p->result))
        return Fail(refusal, line, "the call line has no result (\" = N\") after its record");
    if (middle.at == middle.end) return true;
    uint32_t hex = 0;
    int32_t decimal = 0;
    if (!Literal(&middle, " failed: 0x") || !Hex32(&middle, &hex) || !Literal(&middle, ":") ||
        !Signed32(&middle, &decimal))
        return Fail(refusal, line, "the call line has text after its result that is not \" failed: 0xN:N\"");
    if (static_cast<int32_t>(hex) != decimal)
        return Fail(refusal, line, "the failure's code differs in its hexadecimal and decimal forms");
    if (middle.at != middle.end && *middle.at != ' ')
        return Fail(refusal, line, "the failure's code runs into its message");
    p->failed = true;
    p->code = hex;
    return true;
}

bool CallLine(Scan *s, RecordedLine *p, uint32_t line, ReplayRefusal *refusal) {
    int call = 0;
    for (; call < kCallKinds; ++call) {
        Scan name = *s;
        if (Literal(&name, kCalls[call].name) && Literal(&name, " ")) {
            *s = name;
            break;
        }
    }
    if (call == kCallKinds) return Fail(refusal, line, "the line names no call of the library after its thread");
    p->call = static_cast<RecordedCall>(call);
    const CallShape &shape = kCalls[call];
    if (Literal(s, "begun ")) {
        p->kind = kLineBegun;
        return true;
    }
    if (Literal(s, "dialog up ")) {
        p->kind = kLineDialogUp;
        return true;
    }
    p->kind = kLineCall;
    if (Literal(s, "NULL")) {
        p->noRecord = true;
    } else if (p->call == kCallWriteBuff || p->call == kCallReadBuff) {
        if ((p->call == kCallReadBuff && !Literal(s, "-> ")) || !Quoted(s, NULL, NULL))
            return Fail(refusal, line, "the buffer call's string is not a quoted text");
    } else if (!Slots(s, shape, p->before) || !Literal(s, " -> ") || !Slots(s, shape, p->after)) {
        return Fail(refusal, line, "the call's record is not \"{slots} -> {slots}\" with the trace's slot names");
    }
    return Outcome(s, p, line, refusal);
}

bool HeadLine(Scan *s, RecordedLine *p, uint32_t line, ReplayRefusal *refusal) {
    if (!Seconds(s, &p->startUs))
        return Fail(refusal, line, "the line begins neither with four blanks nor with its time (\"12.345678\")");
    if (Literal(s, " Sevrinport "))
        return Fail(refusal, line,
                    "a trace of the format before versions, which names no process: a replay needs trace format 2, "
                    "whose first line names it");
    if (!Literal(s, " pid ") || !Unsigned32(s, &p->pid) || !Literal(s, " "))
        return Fail(refusal, line, "the line does not name its process after its time (\"pid N\")");
    if (Literal(s, "Sevrinport trace format ")) {
        p->kind = kLineFirst;
        return true;
    }
    if (Literal(s, "Sevrinport unloaded")) {
        p->kind = kLineUnloaded;
        return s->at == s->end || Fail(refusal, line, "text after \"Sevrinport unloaded\"");
    }
    if (!Literal(s, "tid ") || !Unsigned32(s, &p->tid) || !Literal(s, " "))
        return Fail(refusal, line, "the line names neither the trace nor a thread (\"tid N\") after its process");
    return CallLine(s, p, line, refusal);
}

bool Version(Scan *s, RecordedLine *p, uint32_t line, ReplayRefusal *refusal) {
    uint64_t version = 0;
    if (!Unsigned(s, 999999, &version) || !Literal(s, ","))
        return Fail(refusal, line, "the format's version is not a number followed by a comma");
    p->formatVersion = static_cast<int>(version);
    if (p->formatVersion != kTraceFormatVersion)
        return Refuse(refusal, kErrorNotARecording, line, "trace format %u: this library replays trace format 2",
                      version);
    p->entry = s->at < s->end && *s->at == ' ' ? s->at + 1 : s->at;
    p->entryLength = static_cast<size_t>(s->end - p->entry);
    return true;
}

// "0000  48 65 6c ...  Hel": the offset, 16 columns of bytes, the printable ones.
bool DumpRow(Scan *s, RecordedLine *p, uint32_t line, ReplayRefusal *refusal) {
    uint32_t offset = 0;
    const char *start = s->at;
    if (!Hex32(s, &offset) || s->at - start != 4 || !Literal(s, "  ") || s->end - s->at < 49)
        return Fail(refusal, line, "the dump row is not \"OOOO  XX XX ...\"");
    p->dumpOffset = static_cast<int32_t>(offset);
    uint32_t n = 0;
    for (uint32_t i = 0; i < 16; ++i) {
        const char *column = s->at + static_cast<size_t>(i) * 3;
        if (column[2] != ' ') return Fail(refusal, line, "the dump row's bytes are out of their columns");
        if (n == i && HexValue(column[0]) >= 0 && HexValue(column[1]) >= 0) {
            p->bytes[n++] = static_cast<uint8_t>(HexValue(column[0]) << 4 | HexValue(column[1]));
        } else if (column[0] != ' ' || column[1] != ' ') {
            return Fail(refusal, line, "the dump row's bytes are out of their columns");
        }
    }
    p->byteCount = n;
    s->at += 48;
    if (n == 0 || !Literal(s, " ") || static_cast<uint32_t>(s->end - s->at) != n)
        return Fail(refusal, line, "the dump row's printable column does not hold one character a byte");
    return true;
}

// A hand-written write or read: quoted text, or bytes in hexadecimal.
bool HandBytes(Scan *s, RecordedLine *p, uint32_t line, ReplayRefusal *refusal) {
    p->dumpOffset = -1;
    if (s->at < s->end && *s->at == '"') {
        if (!Quoted(s, p->bytes, &p->byteCount) || s->at != s->end)
            return Fail(refusal, line,
                        "the quoted text is not closed, holds an unknown escape or more than 1024 bytes");
        return true;
    }
    uint32_t n = 0;
    while (s->at < s->end) {
        if (n == kMaxLineBytes) return Fail(refusal, line, "more than 1024 bytes on one line");
        if (s->end - s->at < 2 || HexValue(s->at[0]) < 0 || HexValue(s->at[1]) < 0)
            return Fail(refusal, line, "the bytes are neither quoted text nor two hexadecimal digits each");
        p->bytes[n++] = static_cast<uint8_t>(HexValue(s->at[0]) << 4 | HexValue(s->at[1]));
        s->at += 2;
        if (s->at < s->end && !Literal(s, " "))
            return Fail(refusal, line, "the bytes are neither quoted text nor two hexadecimal digits each");
    }
    p->byteCount = n;
    return n > 0 || Fail(refusal, line, "no bytes after the label (an empty read is \"\")");
}

bool UnderLine(Scan *s, bool handWritten, RecordedLine *p, uint32_t line, ReplayRefusal *refusal) {
    if (Literal(s, "sent       ")) {
        p->kind = kLineSent;
    } else if (Literal(s, "received   ")) {
        p->kind = kLineReceived;
    } else if (Literal(s, "log entry  ")) {
        p->kind = kLineLogEntry;
        Scan quoted = *s;
        if (!Quoted(&quoted, NULL, NULL) || quoted.at != s->end)
            return Fail(refusal, line, "the log entry is not one quoted text");
        p->entry = s->at + 1;
        p->entryLength = static_cast<size_t>(s->end - s->at - 2);
        return true;
    } else {
        p->kind = kLineOtherUnder; // for people, or for a later reader
        return true;
    }
    return handWritten ? HandBytes(s, p, line, refusal) : DumpRow(s, p, line, refusal);
}

} // namespace

bool ParseRecordedLine(const RecordingLine &line, bool handWritten, RecordedLine *parsed, ReplayRefusal *refusal) {
    RecordedLine &p = *parsed;
    p.noRecord = false;
    p.failed = false;
    p.code = 0;
    p.result = 0;
    p.byteCount = 0;
    Scan s = {line.text, line.text + line.length};
    if (Literal(&s, "    ")) return UnderLine(&s, handWritten, &p, line.number, refusal);
    if (Literal(&s, "Sevrinport trace format ")) {
        p.kind = kLineHandFirst;
        p.pid = 0;
        p.startUs = 0;
        if (!Version(&s, &p, line.number, refusal)) return false;
        return Literal(&s, " hand-written") ||
               Fail(refusal, line.number, "a first line without time and process is \"... format 2, hand-written\"");
    }
    if (handWritten)
        return Fail(refusal, line.number,
                    "a hand-written device holds only lines under its first, each beginning with four blanks");
    if (!HeadLine(&s, &p, line.number, refusal)) return false;
    return p.kind != kLineFirst || Version(&s, &p, line.number, refusal);
}

const char *RecordedCallName(RecordedCall call) { return kCalls[call].name; }
