// Sevrinport.ini in the library's own folder: where a technician sets, for
// one machine, what the application cannot be changed to ask for.
#ifndef SEVRINPORT_SETTINGS_SETTINGS_FILE_H
#define SEVRINPORT_SETTINGS_SETTINGS_FILE_H

#include <stddef.h>

extern const char kSettingsFileName[];
const size_t kSettingsPathSize = 520;

// Copies the value of `key` in `[section]` into `value`, terminated and cut
// to `size`; returns its length, 0 when the file, the section or the key is
// missing. The file is read afresh on every call, so an edit counts at the
// next one. The thread's last error is left as it was.
size_t ReadSetting(const char *section, const char *key, char *value, size_t size);

// The file's full path; false when it cannot be formed.
bool SettingsFilePath(char *path, size_t size);
// Whether the file at path is there: most machines have none.
bool SettingsFilePresent(const char *path);
// Calls visit with each key of [section] and its value as ReadSetting
// gives it, in the file's order; never when the file or the section is
// missing. The thread's last error is left as it was.
void ForEachSetting(const char *section, void (*visit)(const char *key, const char *value, void *context),
                    void *context);

#endif
