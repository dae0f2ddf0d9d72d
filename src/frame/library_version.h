// The library's version as its trace names it, the same as its version
// resource's: both come from the build's one VERSION.
#ifndef SEVRINPORT_FRAME_LIBRARY_VERSION_H
#define SEVRINPORT_FRAME_LIBRARY_VERSION_H

#include "version_numbers.h"

const char kLibraryVersion[] = SEVRINPORT_VERSION_TEXT;

#endif
