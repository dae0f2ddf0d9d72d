// The files a trace must never write into: the settings file (a rotation
// would move the settings away, and the next run would open the machine's
// own ports in place of the mapped ones), the library itself and the log.
// Told apart by file_identity.h, never by spelling alone.
#ifndef SEVRINPORT_FILES_KEPT_FILES_H
#define SEVRINPORT_FILES_KEPT_FILES_H

// Full paths, UTF-8; NULL for one that is not known.
struct KeptFiles {
    const char *settings;
    const char *library;
    const char *log;
};

// NULL when a trace at path, which rotates to oldPath, writes into none of
// them; else what is wrong, in the words of the settings' log entries
// ("is the settings file itself").
const char *TraceIntoKeptFile(const char *path, const char *oldPath, const KeptFiles &kept);

#endif
