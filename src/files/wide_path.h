// Paths as the library keeps them, UTF-8 and terminated, and as the
// platform's wide calls take them, converted in fixed buffers: a name
// outside the ANSI code page (or one the code page spells otherwise)
// reaches the file it names.
//
// For the Windows sides only (wide_path_win32.cpp); each is false, leaving
// an empty result, when the text does not convert or does not fit.
#ifndef SEVRINPORT_FILES_WIDE_PATH_H
#define SEVRINPORT_FILES_WIDE_PATH_H

#include <stddef.h>

// Wide characters of a path the platform takes, its terminator included:
// as long as the library's longest path.
const size_t kWidePathSize = 520;

bool WidePathOf(const char *path, wchar_t *wide, size_t size);
bool Utf8PathOf(const wchar_t *wide, char *path, size_t size);
// The full path of a module's file (NULL: the program's).
bool ModulePathOf(void *module, char *path, size_t size);
// The path made absolute against the current directory, as the platform
// makes it; false, with its reason the thread's last error, when it cannot.
bool FullPathOf(const char *path, char *full, size_t size);
// Bytes of the ANSI code page as UTF-8; *written is their count, without
// a terminator, which is added.
bool Utf8FromAnsi(const char *ansi, size_t length, char *text, size_t size, size_t *written);

#endif
