// Stand-in for the settings file in native tests: bytes a test gives, or a
// small table of keys written out as a file would hold them, read through
// the library's own parser.
#ifndef SEVRINPORT_SETTINGS_SETTINGS_FILE_FAKE_H
#define SEVRINPORT_SETTINGS_SETTINGS_FILE_FAKE_H

#include <stddef.h>
#include <stdint.h>

const int kMaxFakeSettings = 16;
// Where the fake file is, as the reports name it.
extern const char kFakeSettingsPath[];

// Sets (or, with NULL, removes) one key, and makes the file of the table:
// one section line for each section, then its keys, in the order first set.
void FakeSettingSet(const char *section, const char *key, const char *value);
// The file's bytes as given, NUL bytes and all; the table is emptied.
void FakeSettingsBytes(const char *bytes, size_t length);
void FakeSettingsText(const char *text);
// The file is there, and opening it fails with error.
void FakeSettingsRefused(uint32_t error);
// No file at all.
void FakeSettingsClear();

#endif
