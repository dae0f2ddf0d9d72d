// The file beneath the settings: Sevrinport.ini in the library's own folder,
// where a technician sets, for one machine, what the application cannot be
// changed to ask for. Read as bytes; settings_parser.h says what they mean.
//
// One implementation per platform is linked in: settings_file_win32.cpp in
// the DLL, settings_file_fake.cpp in the native tests. None of these calls
// keeps the thread's last error; the reader does that around them.
#ifndef SEVRINPORT_SETTINGS_SETTINGS_FILE_H
#define SEVRINPORT_SETTINGS_SETTINGS_FILE_H

#include <stddef.h>
#include <stdint.h>

const size_t kSettingsPathSize = 520;

// The file's full path; false when it cannot be formed.
bool SettingsFilePath(char *path, size_t size);

enum SettingsFileOpened { kSettingsFileMissing, kSettingsFileOpen, kSettingsFileRefused };

// Most machines have no settings file: whether it is there is asked first,
// which opens nothing. Refused (with the platform's error) when it is there
// and cannot be opened for reading.
SettingsFileOpened SettingsFileOpen(const char *path, void **file, uint32_t *error);
// The next bytes; *got is 0 at the end. False, with the error, when the read fails.
bool SettingsFileRead(void *file, char *bytes, size_t size, size_t *got, uint32_t *error);
void SettingsFileClose(void *file);

// Text of an ANSI file, in the platform's code page, as UTF-8 (AnsiToUtf8).
bool SettingsTextAsUtf8(const char *ansi, size_t length, char *text, size_t size, size_t *written);

#endif
