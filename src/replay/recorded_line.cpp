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

// Two hexadecimal digits, checked already, as their byte.
uint8_t HexByte(const char *digits) {
    return static_cast<uint8_t>(static_cast<unsigned>(HexValue(digits[0])) << 4 |
                                static_cast<unsigned>(HexValue(digits[1])));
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
                c = static_cast<char>(HexByte(s->at));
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

bool Slots(Scan *s, const TraceCallFormat &format, int32_t *values) {
    if (!Literal(s, "{")) return false;
    for (size_t i = 0; i < format.slotCount; ++i) {
        if ((i > 0 && !Literal(s, " ")) || !Literal(s, format.slots[i].name) || !Literal(s, "=") ||
            !Signed32(s, &values[i]))
            return false;
    }
    return Literal(s, "}");
}

// A label under a call, padded to its column as the trace pads it.
bool Label(Scan *s, const char *label) {
    Scan at = *s;
    if (!Literal(&at, label)) return false;
    const size_t length = strlen(label);
    for (size_t column = length; column < kTraceLabelWidth || column == length; ++column)
        if (!Literal(&at, " ")) return false;
    *s = at;
    return true;
}

bool Fail(ReplayRefusal *refusal, uint32_t line, const char *why) {
    return Refuse(refusal, kErrorNotARecording, line, why);
}

// "... = <result>[ failed: 0x<hex>:<dec>[ <message>]] (<us> us)", from
// after the arguments to the end.
bool Outcome(Scan *s, RecordedLine *p, uint32_t line, ReplayRefusal *refusal) {
    // The duration closes the line; the message before it is free text.
    const char *close = s->end;
    const size_t durationEnd = sizeof kTraceDurationWords - 1;
    if (static_cast<size_t>(close - s->at) < durationEnd + 2 ||
        !SameBytes(close - durationEnd, kTraceDurationWords, durationEnd))
        return Fail(refusal, line, "the call line does not end in its duration, \"(N us)\"");
    const char *digits = close - durationEnd;
    while (digits > s->at && IsDigit(digits[-1])) --digits;
    const bool framed = digits < close - durationEnd && digits - s->at >= 2 && digits[-1] == '(' && digits[-2] == ' ';
    if (!framed) return Fail(refusal, line, "the call line does not end in its duration, \"(N us)\"");
    Scan duration = {digits, close - durationEnd};
    if (!Unsigned(&duration, 999999999999999u, &p->durationUs) || duration.at != duration.end)
        return Fail(refusal, line, "the call's duration is out of range");
    Scan middle = {s->at, digits - 2};
    if (!Literal(&middle, kTraceResultWords) || !Signed32(&middle, &p->result))
        return Fail(refusal, line, "the call line has no result (\" = N\") after its record");
    if (middle.at == middle.end) return true;
    uint32_t hex = 0;
    int32_t decimal = 0;
    if (!Literal(&middle, kTraceFailedWords) || !Literal(&middle, "0x") || !Hex32(&middle, &hex) ||
        !Literal(&middle, ":") || !Signed32(&middle, &decimal))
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
        if (Literal(&name, kTraceCalls[call].name) && Literal(&name, " ")) {
            *s = name;
            break;
        }
    }
    if (call == kCallKinds) return Fail(refusal, line, "the line names no call of the library after its thread");
    p->call = static_cast<RecordedCall>(call);
    const TraceCallFormat &format = kTraceCalls[call];
    if (Literal(s, kTraceBegunWords)) {
        p->kind = kLineBegun;
        return true;
    }
    if (Literal(s, kTraceDialogUpWords)) {
        p->kind = kLineDialogUp;
        return true;
    }
    p->kind = kLineCall;
    if (Literal(s, kTraceNoRecordWords)) {
        p->noRecord = true;
    } else if (format.slots == NULL) {
        if (!Literal(s, format.stringArrow) || !Quoted(s, NULL, NULL))
            return Fail(refusal, line, "the buffer call's string is not a quoted text");
    } else if (!Slots(s, format, p->before) || !Literal(s, kTraceArrowWords) || !Slots(s, format, p->after)) {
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
    if (!Literal(s, " ") || !Literal(s, kTracePidWords) || !Unsigned32(s, &p->pid) || !Literal(s, " "))
        return Fail(refusal, line, "the line does not name its process after its time (\"pid N\")");
    if (Literal(s, kTraceFirstWords)) {
        p->kind = kLineFirst;
        return true;
    }
    if (Literal(s, kTraceUnloadedWords)) {
        p->kind = kLineUnloaded;
        return s->at == s->end || Fail(refusal, line, "text after \"Sevrinport unloaded\"");
    }
    if (!Literal(s, kTraceTidWords) || !Unsigned32(s, &p->tid) || !Literal(s, " "))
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
    const size_t columns = kTraceDumpRow * 3;
    if (!Hex32(s, &offset) || s->at - start != 4 || !Literal(s, "  ") || static_cast<size_t>(s->end - s->at) <= columns)
        return Fail(refusal, line, "the dump row is not \"OOOO  XX XX ...\"");
    p->dumpOffset = static_cast<int32_t>(offset);
    uint32_t n = 0;
    for (size_t i = 0; i < kTraceDumpRow; ++i) {
        const char *column = s->at + i * 3;
        if (column[2] != ' ') return Fail(refusal, line, "the dump row's bytes are out of their columns");
        if (n == i && HexValue(column[0]) >= 0 && HexValue(column[1]) >= 0) {
            p->bytes[n++] = HexByte(column);
        } else if (column[0] != ' ' || column[1] != ' ') {
            return Fail(refusal, line, "the dump row's bytes are out of their columns");
        }
    }
    p->byteCount = n;
    s->at += columns;
    if (n == 0 || !Literal(s, " ") || static_cast<uint32_t>(s->end - s->at) != n)
        return Fail(refusal, line, "the dump row's printable column does not hold one character a byte");
    return true;
}

// A hand-written write or read: quoted text, or bytes in hexadecimal.
bool HandBytes(Scan *s, RecordedLine *p, uint32_t line, ReplayRefusal *refusal) {
    p->dumpOffset = -1;
    if (s->at < s->end && *s->at == '"') {
        if (!Quoted(s, p->bytes, &p->byteCount) || s->at != s->end)
            return Refuse(refusal, kErrorNotARecording, line,
                          "the quoted text is not closed, holds an unknown escape or more than %u bytes",
                          kMaxLineBytes);
        return true;
    }
    uint32_t n = 0;
    while (s->at < s->end) {
        if (n == kMaxLineBytes)
            return Refuse(refusal, kErrorNotARecording, line, "more than %u bytes on one line", kMaxLineBytes);
        if (s->end - s->at < 2 || HexValue(s->at[0]) < 0 || HexValue(s->at[1]) < 0)
            return Fail(refusal, line, "the bytes are neither quoted text nor two hexadecimal digits each");
        p->bytes[n++] = HexByte(s->at);
        s->at += 2;
        if (s->at < s->end && !Literal(s, " "))
            return Fail(refusal, line, "the bytes are neither quoted text nor two hexadecimal digits each");
    }
    p->byteCount = n;
    return n > 0 || Fail(refusal, line, "no bytes after the label (an empty read is \"\")");
}

bool UnderLine(Scan *s, bool handWritten, RecordedLine *p, uint32_t line, ReplayRefusal *refusal) {
    if (Label(s, kTraceSentLabel)) {
        p->kind = kLineSent;
    } else if (Label(s, kTraceReceivedLabel)) {
        p->kind = kLineReceived;
    } else if (Label(s, kTraceLogEntryLabel)) {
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

// The end of a first line's part: the next separator outside a quoted text.
const char *PartEnd(const char *at, const char *end) {
    const size_t separator = sizeof kTracePartSeparator - 1;
    bool quoted = false;
    for (; at < end; ++at) {
        if (quoted && *at == '\\' && end - at > 1) {
            ++at;
        } else if (*at == '"') {
            quoted = !quoted;
        } else if (!quoted && static_cast<size_t>(end - at) >= separator &&
                   SameBytes(at, kTracePartSeparator, separator)) {
            return at;
        }
    }
    return end;
}

bool PartIs(const char *text, size_t length, TraceFirstPart part) {
    const char *word = kTraceFirstPartWords[part];
    const size_t n = strlen(word);
    if (length >= n && SameBytes(text, word, n)) return true;
    const size_t none = sizeof kTraceNoSettingsWords - 1;
    return part == kFirstSettings && length == none && SameBytes(text, kTraceNoSettingsWords, none);
}

} // namespace

// Each part in its place, any of them missing; a part no word names ends
// the split, so that a later writer's new part does not hide the others.
bool SplitFirstLine(const char *words, size_t length, FirstLineParts *parts) {
    for (int part = 0; part < kFirstParts; ++part) {
        parts->text[part] = words;
        parts->length[part] = 0;
    }
    const char *at = words;
    const char *const end = words + length;
    int next = kFirstLibrary;
    while (at < end) {
        const char *partEnd = PartEnd(at, end);
        const size_t n = static_cast<size_t>(partEnd - at);
        while (next < kFirstParts && !PartIs(at, n, static_cast<TraceFirstPart>(next))) ++next;
        if (next == kFirstParts) break;
        parts->text[next] = at;
        parts->length[next++] = n;
        at = partEnd == end ? end : partEnd + sizeof kTracePartSeparator - 1;
    }
    return parts->length[kFirstLibrary] > 0 && parts->length[kFirstProgram] > 0 && parts->length[kFirstLoaded] > 0;
}

bool ParseRecordedLine(const RecordingLine &line, bool handWritten, RecordedLine *parsed, ReplayRefusal *refusal) {
    RecordedLine &p = *parsed;
    p.noRecord = false;
    p.failed = false;
    p.code = 0;
    p.result = 0;
    p.byteCount = 0;
    Scan s = {line.text, line.text + line.length};
    if (Literal(&s, kTraceIndent)) return UnderLine(&s, handWritten, &p, line.number, refusal);
    if (Literal(&s, kTraceFirstWords)) {
        p.kind = kLineHandFirst;
        p.pid = 0;
        p.startUs = 0;
        if (!Version(&s, &p, line.number, refusal)) return false;
        return (Literal(&s, " ") && Literal(&s, kTraceHandWrittenWords)) ||
               Fail(refusal, line.number, "a first line without time and process is \"... format 2, hand-written\"");
    }
    if (handWritten)
        return Fail(refusal, line.number,
                    "a hand-written device holds only lines under its first, each beginning with four blanks");
    if (!HeadLine(&s, &p, line.number, refusal)) return false;
    return p.kind != kLineFirst || Version(&s, &p, line.number, refusal);
}

const char *RecordedCallName(RecordedCall call) { return kTraceCalls[call].name; }
