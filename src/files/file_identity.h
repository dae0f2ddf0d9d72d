// Whether two paths name one file, as the platform tells files apart: by
// the file's identity (its volume and its index there) when both are
// there, whatever the spelling (a short name, a link, another case); by
// the spelling, the case of letters aside, when one is not, as a file the
// trace is about to create is not.
//
// Paths are the library's own form, UTF-8. file_identity_win32.cpp asks
// the platform; file_identity_fake.cpp asks the host's file system in the
// native tests. The thread's last error may be left changed.
#ifndef SEVRINPORT_FILES_FILE_IDENTITY_H
#define SEVRINPORT_FILES_FILE_IDENTITY_H

bool SameFile(const char *a, const char *b);

#endif
