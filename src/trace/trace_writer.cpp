// The trace's lines reach the file (or the debugger) here. Rotation keeps
// at most two limits' worth on disk: past the limit the file is renamed to
// its old name, replacing the one before, and a new one begins.
#include "trace_writer.h"

#include "trace_output.h"
#include "trace_process.h"
#include "trace_state.h"

#include <string.h>

uint64_t TraceElapsed() { return TraceClockMicroseconds() - g_traceState.loadedAt; }

void TextAppendElapsed(BoundedText *text, uint64_t microseconds) {
    TextAppendUnsigned(text, microseconds / 1000000);
    char fraction[8] = {'.', '0', '0', '0', '0', '0', '0', '\0'};
    uint64_t rest = microseconds % 1000000;
    for (int i = 6; i >= 1; --i, rest /= 10) fraction[i] = static_cast<char>('0' + rest % 10);
    TextAppend(text, fraction);
}

void TextAppendLabel(BoundedText *text, const char *label) {
    static const char kColumn[] = "           ";
    TextAppend(text, "    ");
    TextAppend(text, label);
    const size_t length = strlen(label);
    TextAppendBytes(text, kColumn, length < sizeof kColumn - 1 ? sizeof kColumn - 1 - length : 1);
}

static void AppendHeader() {
    char line[kTraceHeaderSize + 32];
    BoundedText text = TextIn(line, sizeof line);
    TextAppendElapsed(&text, TraceElapsed());
    TextAppend(&text, " ");
    TextAppend(&text, g_traceState.header);
    TextEndLine(&text);
    TraceFileAppend(text.data, text.length);
}

// Another process tracing to the same file may have rotated it already:
// the file is opened afresh by name before it is renamed.
static void Rotate(size_t length) {
    TraceFileClose();
    g_traceState.fileOpen = TraceFileOpen(g_traceState.path);
    if (!g_traceState.fileOpen) return;
    const uint64_t size = TraceFileSize();
    if (size == 0 || size + length <= g_traceState.limit) return;
    TraceFileClose();
    // A reader that keeps the file from moving holds the rotation off: the
    // file goes on, and the next line tries again.
    const bool moved = TraceFileReplace(g_traceState.path, g_traceState.oldPath);
    g_traceState.fileOpen = TraceFileOpen(g_traceState.path);
    if (g_traceState.fileOpen && moved) AppendHeader();
}

static void EmitToDebugger(char *lines, size_t length) {
    char *line = lines;
    char *end = lines + length;
    while (line < end) {
        char *lineEnd = static_cast<char *>(memchr(line, '\r', static_cast<size_t>(end - line)));
        if (lineEnd == NULL || lineEnd + 1 >= end) break;
        // CR LF becomes the LF that ends a debug message, and its end.
        lineEnd[0] = '\n';
        lineEnd[1] = '\0';
        TraceDebuggerLine(line);
        line = lineEnd + 2;
    }
}

void TraceEmit(char *lines, size_t length) {
    if (!g_traceState.unlocked) TraceLock();
    if (g_traceState.toDebugger) {
        EmitToDebugger(lines, length);
    } else {
        if (!g_traceState.fileOpen) g_traceState.fileOpen = TraceFileOpen(g_traceState.path);
        const uint64_t size = TraceFileSize();
        if (size > 0 && size + length > g_traceState.limit) Rotate(length);
        TraceFileAppend(lines, length);
    }
    if (!g_traceState.unlocked) TraceUnlock();
}
