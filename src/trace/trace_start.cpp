// Turning the trace on: the environment first, then [Trace] in the settings
// file beside the library; read once, at load.
#include "trace.h"

#include "../diag/diagnostic_watch.h"
#include "../diag/log_entry.h"
#include "../diag/setting_notice.h"
#include "../files/kept_files.h"
#include "../files/trace_files.h"
#include "../frame/library_version.h"
#include "../settings/settings_file.h"
#include "../settings/settings_keys.h"
#include "../settings/settings_reader.h"
#include "../text/bounded_text.h"
#include "../text/c_string.h"
#include "../thread/error_text.h"
#include "../thread/last_error.h"
#include "trace_format.h"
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
        MoveBytesDown(value, text, length);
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

// A value read that cannot be used, told as its source words it.
static void NoteUnused(SettingSource source, const char *variable, const char *key, const char *value,
                       const char *problem, const char *instead) {
    if (source == kFromVariable) {
        NoteVariable(variable, value, problem, instead);
    } else {
        SettingFound found;
        FindSetting(kTraceSection, key, &found);
        NoteSetting(kTraceSection, key, found, problem, instead);
    }
}

static_assert(kMaxTraceLimit == 1024ull << 30, "the refusal names the largest limit");

// Bytes, with an optional K, M or G and an optional B; anything else, or a
// size out of range, leaves the default, and says so.
static uint64_t ParseLimit(const char *text, SettingSource source, const char *instead) {
    uint64_t limit = kTraceDefaultLimit;
    if (source == kFromNowhere || ParseTraceLimit(text, &limit)) return limit;
    NoteUnused(source, kLimitVariable, kLimitKey, text, "is not a size from 1 byte to 1024G", instead);
    return kTraceDefaultLimit;
}

static void AppendQuotedText(BoundedText *text, const char *value) {
    TextAppendQuoted(text, reinterpret_cast<const unsigned char *>(value), strlen(value));
}

static void AppendPart(BoundedText *text, TraceFirstPart part) {
    TextAppend(text, kTracePartSeparator);
    TextAppend(text, kTraceFirstPartWords[part]);
}

// What a reader needs first: the format, the library and the program, when
// it was loaded, the settings file it reads, and where the file rotates.
static void ComposeHeader() {
    char path[kTracePathSize];
    BoundedText text = TextIn(g_traceState.header, sizeof g_traceState.header);
    TextAppend(&text, kTraceFirstWords);
    TextAppendUnsigned(&text, kTraceFormatVersion);
    AppendPart(&text, kFirstLibrary);
    TextAppend(&text, kLibraryVersion);
    TextAppend(&text, " ");
    TextAppendUnsigned(&text, sizeof(void *) * 8);
    TextAppend(&text, "-bit ");
    TraceLibraryPath(path, sizeof path);
    AppendQuotedText(&text, path);
    AppendPart(&text, kFirstProgram);
    TraceImageName(path, sizeof path);
    AppendQuotedText(&text, path);
    AppendPart(&text, kFirstLoaded);
    TraceLocalTime(path, sizeof path);
    TextAppend(&text, path);
    TextAppend(&text, kTraceLocalTimeWords);
    if (SettingsFileThere(path, sizeof path)) {
        AppendPart(&text, kFirstSettings);
        AppendQuotedText(&text, path);
    } else {
        TextAppend(&text, kTracePartSeparator);
        TextAppend(&text, kTraceNoSettingsWords);
    }
    if (!g_traceState.toDebugger) {
        AppendPart(&text, kFirstRotation);
        TextAppendUnsigned(&text, g_traceState.limit);
        TextAppend(&text, kTraceMovesToWords);
        AppendQuotedText(&text, g_traceState.oldPath);
    }
}

// The settings lines, each whole or not at all.
struct SettingsLines {
    BoundedText all;
    bool showSeen;
};

static void AddSettingLine(const char *section, const char *key, const char *value, void *context) {
    SettingsLines *lines = static_cast<SettingsLines *>(context);
    char line[kTraceMaxLine];
    BoundedText text = TextIn(line, sizeof line);
    TextAppendLabel(&text, kTraceSettingsLabel);
    TextAppend(&text, "[");
    TextAppend(&text, section);
    TextAppend(&text, "] ");
    TextAppend(&text, key);
    if (value != NULL) {
        TextAppend(&text, "=");
        AppendQuotedText(&text, value);
    } else {
        TextAppend(&text, " not set: every dialog shows");
    }
    TextEndLine(&text);
    if (lines->all.length + text.length < lines->all.size) TextAppendBytes(&lines->all, text.data, text.length);
}

static void AddDialogsLine(const char *key, const char *value, void *context) {
    SettingsLines *lines = static_cast<SettingsLines *>(context);
    if (!EqualsIgnoringCase(key, kShowKey)) return;
    lines->showSeen = true;
    AddSettingLine(kDialogsSection, key, value, context);
}

static void AddPortLine(const char *key, const char *value, void *context) {
    AddSettingLine(kPortsSection, key, value, context);
}

// The settings in force at load, under the first line, for people: the
// dialogs' setting, then the port map, one line per entry. The file is
// read again at each open, so they are a snapshot.
static void ComposeSettingsLines() {
    SettingsLines lines = {TextIn(g_traceState.settings, sizeof g_traceState.settings), false};
    ForEachSetting(kDialogsSection, AddDialogsLine, &lines);
    if (!lines.showSeen) AddSettingLine(kDialogsSection, kShowKey, NULL, &lines);
    ForEachSetting(kPortsSection, AddPortLine, &lines);
    g_traceState.settingsLength = lines.all.length;
}

// The platform's code for a path too long for the trace to keep.
const uint32_t kErrorPathTooLong = 206;

// 0, or the platform's error for why the trace's path cannot be formed.
static uint32_t PlaceDestination(const char *value) {
    if (EqualsIgnoringCase(value, "debugger")) {
        g_traceState.toDebugger = true;
        return 0;
    }
    SetThreadLastError(0);
    if (!TraceFullPath(value, g_traceState.path, sizeof g_traceState.path)) {
        const uint32_t error = ThreadLastError();
        CopyBounded(g_traceState.path, value, sizeof g_traceState.path);
        return error != 0 ? error : kErrorPathTooLong;
    }
    const size_t length = strlen(g_traceState.path);
    if (length + sizeof kOldSuffix > sizeof g_traceState.oldPath) return kErrorPathTooLong;
    memcpy(g_traceState.oldPath, g_traceState.path, length);
    memcpy(g_traceState.oldPath + length, kOldSuffix, sizeof kOldSuffix);
    return 0;
}

// Whether the trace, or its rotation, would write into a file the library
// keeps: told, and nothing is opened, so nothing is created or appended to.
static bool IntoKeptFile(const char *value, SettingSource source) {
    if (g_traceState.toDebugger) return false;
    char settings[kSettingsPathSize];
    char library[kTracePathSize];
    char log[kTracePathSize];
    TraceLibraryPath(library, sizeof library);
    const KeptFiles kept = {SettingsFilePath(settings, sizeof settings) ? settings : NULL,
                            library[0] != '\0' ? library : NULL,
                            TraceFullPath(kLogFileName, log, sizeof log) ? log : NULL};
    const char *problem = TraceIntoKeptFile(g_traceState.path, g_traceState.oldPath, kept);
    if (problem != NULL) NoteUnused(source, kTraceVariable, kOutputKey, value, problem, "the trace is off");
    return problem != NULL;
}

// A trace asked for is never off without a word: the entry names where it
// tried and why, and goes to the debugger too, for a technician who
// watches there instead.
static const char *RefusedDestination(const char *path, uint32_t error) {
    static char entry[kTracePathSize + 400];
    BoundedText text = TextIn(entry, sizeof entry);
    TextAppend(&text, "  Trace file ");
    TextAppend(&text, path);
    TextAppend(&text, " cannot be opened (error ");
    TextAppendErrorCode(&text, error);
    char message[256];
    PlatformErrorText(error, message, sizeof message);
    if (message[0] != '\0') TextAppend(&text, " ");
    TextAppend(&text, message);
    TextAppend(&text, "): there is no trace\n");
    TraceDebuggerLine(entry);
    return entry;
}

static void WriteLine(const char *what) {
    char line[256];
    BoundedText text = TextIn(line, sizeof line);
    TextAppendHead(&text, TraceElapsed());
    TextAppend(&text, what);
    TextEndLine(&text);
    TraceEmit(text.data, text.length);
}

const char *TraceStart() {
    const LastErrorKept kept;
    memset(&g_traceState, 0, sizeof g_traceState);
    char value[kTracePathSize];
    const SettingSource output =
        ReadVariableOrSetting(kTraceVariable, kOutputKey, value, sizeof value, "the trace is off");
    char limit[kMaxSettingValue + 1];
    char keeps[64];
    BoundedText instead = TextIn(keeps, sizeof keeps);
    TextAppend(&instead, "the trace keeps its limit of ");
    TextAppendUnsigned(&instead, kTraceDefaultLimit);
    TextAppend(&instead, " bytes");
    const SettingSource source = ReadVariableOrSetting(kLimitVariable, kLimitKey, limit, sizeof limit, keeps);
    g_traceState.limit = ParseLimit(limit, source, keeps);

    if (value[0] == '\0') return NULL;

    const uint32_t unplaced = PlaceDestination(value);
    if (unplaced != 0) return RefusedDestination(g_traceState.path, unplaced);
    if (IntoKeptFile(value, output)) return NULL;
    SetThreadLastError(0);
    if (!TraceThreadingOpen()) return RefusedDestination(value, ThreadLastError());
    if (!g_traceState.toDebugger) {
        g_traceState.fileOpen = TraceFileOpen(g_traceState.path);
        if (!g_traceState.fileOpen) {
            const uint32_t refused = ThreadLastError();
            TraceThreadingClose();
            return RefusedDestination(g_traceState.path, refused);
        }
        SetTraceFiles(g_traceState.path, g_traceState.oldPath);
    }
    g_traceState.loadedAt = TraceClockMicroseconds();
    g_traceState.processId = TraceProcessId();
    ComposeHeader();
    ComposeSettingsLines();
    TraceEmitFirstLines();
    g_traceOn = true;
    g_diagnosticWatch.dialog = TraceDialog;
    g_diagnosticWatch.logEntry = TraceLogEntry;
    return NULL;
}

void TraceStop(bool processEnding) {
    if (!g_traceOn) return;
    const LastErrorKept kept;
    g_traceState.unlocked = processEnding;
    WriteLine(kTraceUnloadedWords);
    g_traceOn = false;
    g_diagnosticWatch.dialog = NULL;
    g_diagnosticWatch.logEntry = NULL;
    if (processEnding) return;
    if (g_traceState.fileOpen) TraceFileClose();
    g_traceState.fileOpen = false;
    SetTraceFiles(NULL, NULL);
    TraceThreadingClose();
}
