// Turning the trace on: the environment first, then [Trace] in the settings
// file beside the library; read once, at load.
#include "trace.h"

#include "../frame/library_version.h"
#include "../settings/settings_file.h"
#include "../text/bounded_text.h"
#include "../text/c_string.h"
#include "../thread/last_error.h"
#include "trace_output.h"
#include "trace_process.h"
#include "trace_state.h"
#include "trace_writer.h"

#include <ctype.h>
#include <string.h>

bool g_traceOn = false;
TraceState g_traceState;

static const char kTraceVariable[] = "SEVRINPORT_TRACE";
static const char kLimitVariable[] = "SEVRINPORT_TRACE_LIMIT";
static const char kOldSuffix[] = ".old";

// The variable when it has a value, else the settings file's key.
static void ReadVariableOrSetting(const char *variable, const char *key, char *value, size_t size) {
    if (TraceEnvironment(variable, value, size) == 0) ReadSetting("Trace", key, value, size);
}

// Bytes, with an optional K, M or G (powers of 1024) and an optional B;
// anything else, or 0, leaves the default.
static uint64_t ParseLimit(const char *text) {
    uint64_t value = 0;
    const char *p = text;
    for (; isdigit(static_cast<unsigned char>(*p)); ++p) {
        if (value > (1ull << 40)) return kTraceDefaultLimit;
        value = value * 10 + static_cast<uint64_t>(*p - '0');
    }
    if (p == text) return kTraceDefaultLimit;
    const char unit = static_cast<char>(toupper(static_cast<unsigned char>(*p)));
    const int shift = unit == 'K' ? 10 : unit == 'M' ? 20 : unit == 'G' ? 30 : 0;
    if (shift != 0) ++p;
    if (toupper(static_cast<unsigned char>(*p)) == 'B') ++p;
    if (*p != '\0' || value == 0) return kTraceDefaultLimit;
    return value << shift;
}

static void ComposeHeader() {
    char image[kTracePathSize];
    TraceImageName(image, sizeof image);
    char now[64];
    TraceLocalTime(now, sizeof now);
    BoundedText text = TextIn(g_traceState.header, sizeof g_traceState.header);
    TextAppend(&text, "Sevrinport ");
    TextAppend(&text, kLibraryVersion);
    TextAppend(&text, " ");
    TextAppendUnsigned(&text, sizeof(void *) * 8);
    TextAppend(&text, "-bit trace of ");
    TextAppend(&text, image);
    TextAppend(&text, ", process ");
    TextAppendUnsigned(&text, TraceProcessId());
    TextAppend(&text, ", loaded ");
    TextAppend(&text, now);
    TextAppend(&text, " local time");
    if (!g_traceState.toDebugger) {
        TextAppend(&text, "; past ");
        TextAppendUnsigned(&text, g_traceState.limit);
        TextAppend(&text, " bytes the file moves to ");
        TextAppend(&text, g_traceState.oldPath);
    }
}

static bool OpenDestination(const char *value) {
    if (EqualsIgnoringCase(value, "debugger")) {
        g_traceState.toDebugger = true;
        return true;
    }
    if (!TraceFullPath(value, g_traceState.path, sizeof g_traceState.path)) return false;
    const size_t length = strlen(g_traceState.path);
    if (length + sizeof kOldSuffix > sizeof g_traceState.oldPath) return false;
    memcpy(g_traceState.oldPath, g_traceState.path, length);
    memcpy(g_traceState.oldPath + length, kOldSuffix, sizeof kOldSuffix);
    g_traceState.fileOpen = TraceFileOpen(g_traceState.path);
    return g_traceState.fileOpen;
}

static void WriteLine(const char *what) {
    char line[kTraceHeaderSize + 32];
    BoundedText text = TextIn(line, sizeof line);
    TextAppendElapsed(&text, TraceElapsed());
    TextAppend(&text, " ");
    TextAppend(&text, what);
    TextEndLine(&text);
    TraceEmit(text.data, text.length);
}

void TraceStart() {
    const LastErrorKept kept;
    memset(&g_traceState, 0, sizeof g_traceState);
    char value[kTracePathSize];
    ReadVariableOrSetting(kTraceVariable, "Output", value, sizeof value);
    char limit[32];
    ReadVariableOrSetting(kLimitVariable, "Limit", limit, sizeof limit);
    g_traceState.limit = ParseLimit(limit);

    if (value[0] != '\0' && TraceThreadingOpen()) {
        if (OpenDestination(value)) {
            g_traceState.loadedAt = TraceClockMicroseconds();
            ComposeHeader();
            WriteLine(g_traceState.header);
            g_traceOn = true;
        } else {
            TraceThreadingClose();
        }
    }
}

void TraceStop(bool processEnding) {
    if (!g_traceOn) return;
    const LastErrorKept kept;
    g_traceState.unlocked = processEnding;
    WriteLine("Sevrinport unloaded");
    g_traceOn = false;
    if (processEnding) return;
    if (g_traceState.fileOpen) TraceFileClose();
    g_traceState.fileOpen = false;
    TraceThreadingClose();
}
