#include "kept_files.h"

#include "file_identity.h"

#include <stddef.h>

const char *TraceIntoKeptFile(const char *path, const char *oldPath, const KeptFiles &kept) {
    const struct {
        const char *file;
        const char *written;  // the trace's own file is it
        const char *replaced; // its rotation moves the trace onto it
    } files[] = {
        {kept.settings, "is the settings file itself", "would replace the settings file when it rotates"},
        {kept.library, "is the library itself", "would replace the library when it rotates"},
        {kept.log, "is the log", "would replace the log when it rotates"},
    };
    for (const auto &f : files) {
        if (f.file == NULL) continue;
        if (SameFile(path, f.file)) return f.written;
        if (SameFile(oldPath, f.file)) return f.replaced;
    }
    return NULL;
}
