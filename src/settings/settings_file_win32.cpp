// The settings file through the platform's file calls, found beside the
// library's own module, never in the current directory.
#include "settings_file.h"

#include "../frame/library_module.h"
#include "settings_keys.h"

#include <windows.h>

bool SettingsFilePath(char *path, size_t size) {
    char module[kSettingsPathSize];
    const DWORD length = GetModuleFileNameA(g_libraryModule, module, sizeof module);
    if (length == 0 || length >= sizeof module) return false;
    return SettingsPathBeside(module, path, size);
}

SettingsFileOpened SettingsFileOpen(const char *path, void **file, uint32_t *error) {
    // Asking costs one call and leaves nothing open.
    if (GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES) return kSettingsFileMissing;
    // Shared every way, so that an editor holding the file open stops nothing.
    const HANDLE handle = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL,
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
