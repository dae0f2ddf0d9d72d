// The settings file through the platform's profile calls, found beside the
// library's own module, never in the current directory.
#include "settings_file.h"

#include "../frame/library_module.h"

#include <string.h>
#include <windows.h>

const char kSettingsFileName[] = "Sevrinport.ini";

// The library's folder with the file name, or false when the path does not fit.
bool SettingsFilePath(char *path, size_t size) {
    const DWORD length = GetModuleFileNameA(g_libraryModule, path, static_cast<DWORD>(size));
    if (length == 0 || length >= size) return false;
    char *slash = strrchr(path, '\\');
    char *folderEnd = slash != NULL ? slash + 1 : path;
    if (static_cast<size_t>(folderEnd - path) + sizeof kSettingsFileName > size) return false;
    memcpy(folderEnd, kSettingsFileName, sizeof kSettingsFileName);
    return true;
}

size_t ReadSetting(const char *section, const char *key, char *value, size_t size) {
    if (size == 0) return 0;
    value[0] = '\0';
    const DWORD saved = GetLastError();
    char path[MAX_PATH];
    size_t length = 0;
    // Most machines have no settings file: asking whether it is there costs
    // one call and leaves nothing open, where the profile call would not.
    if (SettingsFilePath(path, sizeof path) && SettingsFilePresent(path)) {
        length = GetPrivateProfileStringA(section, key, "", value, static_cast<DWORD>(size), path);
    }
    SetLastError(saved);
    return length;
}

bool SettingsFilePresent(const char *path) { return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

void ForEachSetting(const char *section, void (*visit)(const char *key, const char *value, void *context),
                    void *context) {
    const DWORD saved = GetLastError();
    char path[MAX_PATH];
    // The key names, each terminated, an empty one last.
    char keys[4096];
    DWORD length = 0;
    if (SettingsFilePath(path, sizeof path) && SettingsFilePresent(path)) {
        length = GetPrivateProfileStringA(section, NULL, "", keys, sizeof keys, path);
    }
    for (DWORD at = 0; at < length && keys[at] != '\0'; at += static_cast<DWORD>(strlen(keys + at)) + 1) {
        char value[512];
        GetPrivateProfileStringA(section, keys + at, "", value, sizeof value, path);
        visit(keys + at, value, context);
    }
    SetLastError(saved);
}
