// The keys the library reads from Sevrinport.ini, and what their values
// mean: one judgement per key, for the library and the port checker alike.
#ifndef SEVRINPORT_SETTINGS_SETTINGS_KEYS_H
#define SEVRINPORT_SETTINGS_SETTINGS_KEYS_H

#include "settings_parser.h"

#include <stddef.h>
#include <stdint.h>

// The file's name; it lies beside the library, never in the current directory.
const char kSettingsFileName[] = "Sevrinport.ini";

// The settings file beside the module at modulePath (a full path with
// backslashes or slashes); false when it does not fit in size.
bool SettingsPathBeside(const char *modulePath, char *path, size_t size);

extern const char kTraceSection[];   // "Trace"
extern const char kOutputKey[];      // "Output": a file path, or "debugger"
extern const char kLimitKey[];       // "Limit": the size the trace rotates past
extern const char kDialogsSection[]; // "Dialogs"
extern const char kShowKey[];        // "Show"
extern const char kPortsSection[];   // "Ports": one COMn key per mapped number

// Whether the library reads the section, and the key in it.
bool IsKnownSection(const char *name, size_t length);
bool IsKnownKey(const char *section, const char *name, size_t length);

// The number n of a [Ports] key "COMn", any case, n from 1 without a
// leading zero, as the library spells the device it opens; 0 for any other
// key, which no open looks up.
int32_t PortsKeyNumber(const char *name, size_t length);

enum ShowVerdict {
    kShowDefault, // no key (or none the library uses): dialogs shown
    kShowYes,     // a clear yes: shown
    kShowNo,      // a clear no: off the screen
    kShowUnclear, // anything else, an empty value included: off the screen, and said so
};

// The key is written only to turn the dialogs off, so only a clear yes
// keeps them.
ShowVerdict JudgeShow(const SettingFound &found);
bool DialogsShownBy(ShowVerdict verdict);

// Bytes from 1 to kMaxTraceLimit, with an optional K, M or G (powers of
// 1024) and an optional B, any case. False for anything else: the caller
// keeps its default.
const uint64_t kMaxTraceLimit = 1ull << 40;
bool ParseTraceLimit(const char *text, uint64_t *limit);

#endif
