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
    static_assert(sizeof kColumn == kTraceLabelWidth + 1, "a blank for each column of a label");
    TextAppend(text, kTraceIndent);
    TextAppend(text, label);
    const size_t length = strlen(label);
    TextAppendBytes(text, kColumn, length < kTraceLabelWidth ? kTraceLabelWidth - length : 1);
}

void TextAppendHead(BoundedText *text, uint64_t microseconds) {
    TextAppendElapsed(text, microseconds);
    TextAppend(text, " ");
    TextAppend(text, kTracePidWords);
    TextAppendUnsigned(text, g_traceState.processId);
    TextAppend(text, " ");
}

// Made under the writer's lock (or at load, before any other thread
// traces), so one buffer serves every file's beginning.
static char g_firstLines[kTraceMaxLine + kTraceSettingsSize + 1];

static BoundedText FirstLines() {
    BoundedText text = TextIn(g_firstLines, kTraceMaxLine + 1);
    TextAppendHead(&text, TraceElapsed());
    TextAppend(&text, g_traceState.header);
    TextEndLine(&text);
    text.size = sizeof g_firstLines;
    TextAppendBytes(&text, g_traceState.settings, g_traceState.settingsLength);
    return text;
}

static void AppendFirstLines() {
    const BoundedText text = FirstLines();
    TraceFileAppend(text.data, text.length);
}

// Another process tracing to the same file may have rotated it already:
// the file is opened afresh by name before it is renamed. True when a new
// file began, its first lines written.
static bool Rotate(size_t length) {
    TraceFileClose();
    g_traceState.fileOpen = TraceFileOpen(g_traceState.path);
    if (!g_traceState.fileOpen) return false;
    const uint64_t size = TraceFileSize();
    if (size == 0 || size + length <= g_traceState.limit) return false;
    TraceFileClose();
    // A reader that keeps the file from moving holds the rotation off: the
    // file goes on, and the next line tries again.
    const bool moved = TraceFileReplace(g_traceState.path, g_traceState.oldPath);
    g_traceState.fileOpen = TraceFileOpen(g_traceState.path);
    if (!g_traceState.fileOpen || !moved) return false;
    AppendFirstLines();
    return true;
}

// The file open, and rotated first when `length` more bytes would take it
// past the limit; true when that began a new file.
static bool MakeRoom(size_t length) {
    if (!g_traceState.fileOpen) g_traceState.fileOpen = TraceFileOpen(g_traceState.path);
    const uint64_t size = TraceFileSize();
    return size > 0 && size + length > g_traceState.limit && Rotate(length);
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

void TraceEmitFirstLines() {
    if (!g_traceState.unlocked) TraceLock();
    BoundedText text = FirstLines();
    if (g_traceState.toDebugger) {
        EmitToDebugger(text.data, text.length);
    } else if (!MakeRoom(text.length)) {
        // A rotation has written them at the top of the new file already.
        TraceFileAppend(text.data, text.length);
    }
    if (!g_traceState.unlocked) TraceUnlock();
}

void TraceEmit(char *lines, size_t length) {
    if (!g_traceState.unlocked) TraceLock();
    if (g_traceState.toDebugger) {
        EmitToDebugger(lines, length);
    } else {
        MakeRoom(length);
        TraceFileAppend(lines, length);
    }
    if (!g_traceState.unlocked) TraceUnlock();
}
