// One setting, read from the settings file beside the library.
#ifndef SEVRINPORT_SETTINGS_SETTINGS_READER_H
#define SEVRINPORT_SETTINGS_SETTINGS_READER_H

#include "settings_parser.h"

// The key in [section], read afresh at every call, so an edit counts at the
// next one. The thread's last error is left as it was.
void FindSetting(const char *section, const char *key, SettingFound *found);

#endif
