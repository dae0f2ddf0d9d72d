#include "recording_lines.h"

#include "../text/c_string.h"

#include <string.h>

void StartRecordingLines(RecordingLines *lines, ReplayFile file, uint64_t offset, uint32_t number) {
    lines->file = file;
    lines->bufferOffset = offset;
    lines->used = 0;
    lines->next = 0;
    lines->number = number - 1;
    lines->fileEnded = false;
}

namespace {

// Keeps at least one longest line ahead of `next` in the buffer, unless the
// file ends first.
uint32_t Refill(RecordingLines *lines) {
    if (lines->fileEnded || lines->used - lines->next >= kTraceMaxLine) return 0;
    const uint32_t kept = lines->used - lines->next;
    MoveBytesDown(lines->buffer, lines->buffer + lines->next, kept);
    lines->bufferOffset += lines->next;
    lines->used = kept;
    lines->next = 0;
    while (!lines->fileEnded && lines->used < sizeof lines->buffer) {
        uint32_t got = 0;
        const uint32_t room = static_cast<uint32_t>(sizeof lines->buffer) - lines->used;
        const uint32_t error =
            ReplayFileRead(lines->file, lines->bufferOffset + lines->used, lines->buffer + lines->used, room, &got);
        if (error != 0) return error;
        if (got == 0) lines->fileEnded = true;
        lines->used += got;
    }
    return 0;
}

// A byte order mark, which an editor may put before a hand-written
// device's first line: named for what it is, and how to save without it.
bool FileMarkRefused(const char *start, size_t length, ReplayRefusal *refusal) {
    const unsigned char *b = reinterpret_cast<const unsigned char *>(start);
    if (length >= 3 && b[0] == 0xef && b[1] == 0xbb && b[2] == 0xbf) {
        Refuse(refusal, kErrorNotARecording, 1,
               "the file begins with a UTF-8 byte order mark: save it as UTF-8 without one (Notepad: \"UTF-8\", not "
               "\"UTF-8 with BOM\") or as ANSI");
        return true;
    }
    if (length >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff))) {
        Refuse(refusal, kErrorNotARecording, 1,
               "the file is UTF-16 (Notepad's \"Unicode\"): a recording is saved as UTF-8 or ANSI");
        return true;
    }
    return false;
}

} // namespace

LineOutcome NextRecordingLine(RecordingLines *lines, RecordingLine *line, ReplayRefusal *refusal) {
    const uint32_t error = Refill(lines);
    const uint32_t number = lines->number + 1;
    if (error != 0) {
        Refuse(refusal, error, number, "the file could not be read (error %u)", error);
        return kLineRefused;
    }
    const uint32_t available = lines->used - lines->next;
    if (available == 0) return kLinesEnded;
    const char *start = lines->buffer + lines->next;
    const size_t window = available < kTraceMaxLine ? available : kTraceMaxLine;
    const char *feed = static_cast<const char *>(memchr(start, '\n', window));
    const size_t scanned = feed != NULL ? static_cast<size_t>(feed - start) : window;
    if (number == 1 && FileMarkRefused(start, scanned, refusal)) return kLineRefused;
    // A binary or UTF-16 file is told by its first control byte, before
    // its line ends are looked at; a line's own CR is the one allowed.
    for (size_t i = 0; i < scanned; ++i) {
        const unsigned char c = static_cast<unsigned char>(start[i]);
        if ((c < 0x20 && !(c == '\r' && i + 1 == scanned)) || c == 0x7f) {
            Refuse(refusal, kErrorNotARecording, number, "the line holds a control byte (binary data?) at column %u",
                   i + 1);
            return kLineRefused;
        }
    }
    if (feed == NULL) {
        Refuse(refusal, kErrorNotARecording, number,
               available >= kTraceMaxLine ? "the line is longer than the trace writes (8192 bytes with its CR LF)"
                                          : "the line is cut: the file ends before its CR LF");
        return kLineRefused;
    }
    const size_t length = scanned;
    if (length == 0 || start[length - 1] != '\r') {
        Refuse(refusal, kErrorNotARecording, number, "the line ends in a line feed without a carriage return");
        return kLineRefused;
    }
    line->text = start;
    line->length = length - 1;
    line->number = number;
    line->offset = lines->bufferOffset + lines->next;
    lines->next += static_cast<uint32_t>(length + 1);
    lines->number = number;
    return kLineRead;
}
