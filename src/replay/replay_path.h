// Where a replayed port's recording is: the map entry's path made whole, a
// relative one taken against the library's own folder (where the settings
// file that names it sits), never against the current directory, which
// changes under the application.
//
// replay_path_win32.cpp asks the platform in the DLL; replay_path_fake.cpp
// takes the test's current directory as the library's folder.
#ifndef SEVRINPORT_REPLAY_REPLAY_PATH_H
#define SEVRINPORT_REPLAY_REPLAY_PATH_H

#include <stddef.h>

// False when the result does not fit in size.
bool ReplayFullPath(const char *path, char *full, size_t size);

#endif
