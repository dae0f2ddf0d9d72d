#include "trace_files.h"

#include "../text/c_string.h"
#include "file_identity.h"

namespace {

// The trace's own path size: anything longer never opened.
char g_path[520];
char g_oldPath[520];

} // namespace

void SetTraceFiles(const char *path, const char *oldPath) {
    CopyBounded(g_path, path != NULL ? path : "", sizeof g_path);
    CopyBounded(g_oldPath, oldPath != NULL ? oldPath : "", sizeof g_oldPath);
}

bool IsTraceFile(const char *fullPath) {
    if (g_path[0] == '\0') return false;
    return SameFile(g_path, fullPath) || SameFile(g_oldPath, fullPath);
}
