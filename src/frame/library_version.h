// The library's version as its trace names it: the file and product
// version of version.rc and the project's VERSION (the Wine tests hold the
// three together).
#ifndef SEVRINPORT_FRAME_LIBRARY_VERSION_H
#define SEVRINPORT_FRAME_LIBRARY_VERSION_H

const char kLibraryVersion[] = "4.0.0.6";

#endif
