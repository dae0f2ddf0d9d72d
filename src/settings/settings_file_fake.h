// Stand-in for the settings file in native tests: a small table a test
// fills, read by ReadSetting as the file would be. The file is
// C:\plant\Sevrinport.ini, there while the table holds a key, its keys in
// the order they were first set.
#ifndef SEVRINPORT_SETTINGS_SETTINGS_FILE_FAKE_H
#define SEVRINPORT_SETTINGS_SETTINGS_FILE_FAKE_H

const int kMaxFakeSettings = 16;

// Sets (or, with NULL, removes) one key; section and key match without case,
// as the platform's profile calls do.
void FakeSettingSet(const char *section, const char *key, const char *value);
// Empties the table: as if there were no settings file.
void FakeSettingsClear();

#endif
