// The settings file through the platform's wide file calls, found beside
// the library's own module, never in the current directory.
#include "settings_file.h"

#include "../files/wide_path.h"
#include "../frame/library_module.h"
#include "settings_keys.h"

#include <windows.h>

bool SettingsFilePath(char *path, size_t size) {
    char module[kSettingsPathSize];
    return ModulePathOf(g_libraryModule, module, sizeof module) && SettingsPathBeside(module, path, size);
}

SettingsFileOpened SettingsFileOpen(const char *path, void **file, uint32_t *error) {
    wchar_t wide[kWidePathSize];
    if (!WidePathOf(path, wide, kWidePathSize)) return kSettingsFileMissing;
    // Asking costs one call and leaves nothing open.
    if (GetFileAttributesW(wide) == INVALID_FILE_ATTRIBUTES) return kSettingsFileMissing;
    // Shared every way, so that an editor holding the file open stops nothing.
    const HANDLE handle = CreateFileW(wide, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
                                      OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        // Gone between the two calls: as if it had never been there.
        return *error == ERROR_FILE_NOT_FOUND ? kSettingsFileMissing : kSettingsFileRefused;
    }
    *file = handle;
    return kSettingsFileOpen;
}

bool SettingsFileRead(void *file, char *bytes, size_t size, size_t *got, uint32_t *error) {
    DWORD n = 0;
    if (!ReadFile(static_cast<HANDLE>(file), bytes, static_cast<DWORD>(size), &n, NULL)) {
        *error = GetLastError();
        return false;
    }
    *got = n;
    return true;
}

void SettingsFileClose(void *file) { CloseHandle(static_cast<HANDLE>(file)); }

bool SettingsTextAsUtf8(const char *ansi, size_t length, char *text, size_t size, size_t *written) {
    return Utf8FromAnsi(ansi, length, text, size, written);
}
