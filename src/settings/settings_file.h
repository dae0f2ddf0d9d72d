// Sevrinport.ini in the library's own folder: where a technician sets, for
// one machine, what the application cannot be changed to ask for.
#ifndef SEVRINPORT_SETTINGS_SETTINGS_FILE_H
#define SEVRINPORT_SETTINGS_SETTINGS_FILE_H

#include <stddef.h>

extern const char kSettingsFileName[];

// Copies the value of `key` in `[section]` into `value`, terminated and cut
// to `size`; returns its length, 0 when the file, the section or the key is
// missing. The file is read afresh on every call, so an edit counts at the
// next one. The thread's last error is left as it was.
size_t ReadSetting(const char *section, const char *key, char *value, size_t size);

#endif
