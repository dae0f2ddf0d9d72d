// A setting the library cannot use as written, told in the log once per
// process: the file, the line, the value, and what the library does
// instead. An entry of the usual form (two blanks, a line feed), written
// again only when its text changes, as after an edit of the file.
#ifndef SEVRINPORT_DIAG_SETTING_NOTICE_H
#define SEVRINPORT_DIAG_SETTING_NOTICE_H

#include "../settings/settings_parser.h"

// Tells what `found` calls for: a file that cannot be read (one entry for
// the file, whatever the key, as nothing in it is used); a value with a
// problem, which ends "[Ports] COM3="..." ..." (NULL when the value is
// fine); a key used only in a copy the library ignores; a second copy
// beside the one used. `instead` is what the library does instead (NULL
// when nothing but a second copy can be told).
void NoteSetting(const char *section, const char *key, const SettingFound &found, const char *problem,
                 const char *instead);

// The same for an environment variable's value.
void NoteVariable(const char *variable, const char *value, const char *problem, const char *instead);

// Forgets what was told, as at load (the native tests run many "processes").
void ForgetSettingNotices();

#endif
