// Where the settings file is that a command reads: the library reads the
// one beside itself, found with the library loaded or without it.
#ifndef PORTCHECK_SETTINGS_LOCATION_H
#define PORTCHECK_SETTINGS_LOCATION_H

#include "options.h"

#include <windows.h>

#include <string>

// The file, its folder, or a DLL beside it (options.settingsPath); without
// a path, beside the DLL the checker would load: --dll, or the one beside
// the checker, which is the first place the loader looks.
std::string SettingsFileFor(const CheckOptions &options);

// The settings file in the folder of the loaded library, or "" when the
// library's path cannot be found.
std::string SettingsFileOf(HMODULE library);

#endif
