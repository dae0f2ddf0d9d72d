#include "settings_location.h"

#include "settings/settings_keys.h"
#include "text/c_string.h"

#include <windows.h>

#include <string.h>

namespace {

bool EndsWith(const std::string &text, const char *end) {
    const size_t length = strlen(end);
    return text.size() >= length && EqualsIgnoringCase(text.c_str() + text.size() - length, end);
}

std::string FullPath(const std::string &path) {
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(path.c_str(), sizeof full, full, NULL);
    return length > 0 && length < sizeof full ? std::string(full, length) : path;
}

} // namespace

std::string SettingsFileFor(const CheckOptions &options) {
    std::string path = options.settingsPath;
    if (path.empty() && options.dllGiven) path = options.dllPath;
    if (path.empty()) {
        char self[MAX_PATH];
        const DWORD length = GetModuleFileNameA(NULL, self, sizeof self);
        path = length > 0 && length < sizeof self ? std::string(self, length) : "portcheck.exe";
    }
    path = FullPath(path);
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return path + (EndsWith(path, "\\") ? "" : "\\") + kSettingsFileName;
    if (!EndsWith(path, ".dll") && !EndsWith(path, ".exe")) return path;
    char beside[MAX_PATH + sizeof kSettingsFileName];
    return SettingsPathBeside(path.c_str(), beside, sizeof beside) ? beside : path;
}

std::string SettingsFileOf(HMODULE library) {
    char module[MAX_PATH];
    const DWORD length = GetModuleFileNameA(library, module, sizeof module);
    if (length == 0 || length >= sizeof module) return "";
    char path[MAX_PATH + sizeof kSettingsFileName];
    return SettingsPathBeside(module, path, sizeof path) ? path : "";
}
