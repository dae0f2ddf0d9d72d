// One setting, read from the settings file beside the library.
#ifndef SEVRINPORT_SETTINGS_SETTINGS_READER_H
#define SEVRINPORT_SETTINGS_SETTINGS_READER_H

#include "settings_parser.h"

// The key in [section], read afresh at every call, so an edit counts at the
// next one. The thread's last error is left as it was.
void FindSetting(const char *section, const char *key, SettingFound *found);

// The file's path, and whether a file is there to read: what the trace's
// first line names.
bool SettingsFileThere(char *path, size_t size);

// Calls visit with each key of the first copy of [section] and its value,
// in the file's order (a value longer than the library uses shows its
// first kMaxSettingValue bytes); never when the file or the section is
// missing. The thread's last error is left as it was.
typedef void (*SettingVisitor)(const char *key, const char *value, void *context);
void ForEachSetting(const char *section, SettingVisitor visit, void *context);

#endif
