// portcheck settings: Sevrinport.ini as the library reads it, checked
// before the application starts. Nothing is loaded, opened or connected.
#ifndef PORTCHECK_SETTINGS_FILE_CHECK_H
#define PORTCHECK_SETTINGS_FILE_CHECK_H

#include "options.h"

// Prints each key the library reads with what the library does with it,
// then each line it ignores or refuses; 0 when every line is used as
// written, 1 when one is not or the file cannot be read.
int CheckSettingsFile(const CheckOptions &options);

#endif
