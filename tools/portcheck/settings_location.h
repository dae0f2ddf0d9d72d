// Where the settings file is that a command reads, found without loading
// the library: the library reads the one beside itself.
#ifndef PORTCHECK_SETTINGS_LOCATION_H
#define PORTCHECK_SETTINGS_LOCATION_H

#include "options.h"

#include <string>

// The file, its folder, or a DLL beside it (options.settingsPath); without
// a path, beside the DLL the checker would load: --dll, or the one beside
// the checker, which is the first place the loader looks.
std::string SettingsFileFor(const CheckOptions &options);

#endif
