// Turning the trace on: the environment first, then [Trace] in the settings
// file beside the library; read once, at load.
#include "trace.h"

#include "../diag/setting_notice.h"
#include "../frame/library_version.h"
#include "../settings/settings_keys.h"
#include "../settings/settings_reader.h"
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

enum SettingSource { kFromNowhere, kFromVariable, kFromFile };

// The variable when it has a value, with one pair of quotes off as the
// file's values have; else the settings file's key, told in the log when
// it cannot be used as written (`instead`).
static SettingSource ReadVariableOrSetting(const char *variable, const char *key, char *value, size_t size,
                                           const char *instead) {
    if (TraceEnvironment(variable, value, size) != 0) {
        const char *text = value;
        const size_t length = WithoutQuotes(&text, strlen(value));
        memmove(value, text, length);
        value[length] = '\0';
        return kFromVariable;
    }
    SettingFound found;
    FindSetting(kTraceSection, key, &found);
    const bool usable = found.state == kSettingPresent && found.length < size;
    NoteSetting(kTraceSection, key, found, usable ? NULL : "is longer than 511 characters", instead);
    memcpy(value, usable ? found.value : "", usable ? found.length + 1 : 1);
    return usable ? kFromFile : kFromNowhere;
}

static_assert(kMaxTraceLimit == 1024ull << 30, "the refusal names the largest limit");

// Bytes, with an optional K, M or G and an optional B; anything else, or a
// size out of range, leaves the default, and says so.
static uint64_t ParseLimit(const char *text, SettingSource source, const char *instead) {
    uint64_t limit = kTraceDefaultLimit;
    if (source == kFromNowhere || ParseTraceLimit(text, &limit)) return limit;
    static const char kProblem[] = "is not a size from 1 byte to 1024G";
    if (source == kFromVariable) {
        NoteVariable(kLimitVariable, text, kProblem, instead);
    } else {
        SettingFound found;
        FindSetting(kTraceSection, kLimitKey, &found);
        NoteSetting(kTraceSection, kLimitKey, found, kProblem, instead);
    }
    return kTraceDefaultLimit;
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
    ReadVariableOrSetting(kTraceVariable, kOutputKey, value, sizeof value, "the trace is off");
    char limit[kMaxSettingValue + 1];
    char keeps[64];
    BoundedText instead = TextIn(keeps, sizeof keeps);
    TextAppend(&instead, "the trace keeps its limit of ");
    TextAppendUnsigned(&instead, kTraceDefaultLimit);
    TextAppend(&instead, " bytes");
    const SettingSource source = ReadVariableOrSetting(kLimitVariable, kLimitKey, limit, sizeof limit, keeps);
    g_traceState.limit = ParseLimit(limit, source, keeps);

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
