/*
 * Makes a replay path whole in two stages: a relative one is first joined to the folder the
 * library was loaded from, then either kind goes through FullPathOf, which fills the caller's
 * buffer.
 */
#include "replay_path.h"

#include "../files/wide_path.h"
#include "../frame/library_module.h"

#include <windows.h>

#include <string.h>

namespace {

// "C:\x", "\\server\share\x" and "\x" name their place themselves.
bool IsRelative(const char *path) {
    if (path[0] == '\\' || path[0] == '/') return false;
    // An empty path counts as relative, and its second byte is not read.
    return !(path[0] != '\0' && path[1] == ':');
}

} // namespace

bool ReplayFullPath(const char *path, char *full, size_t size) {
    char joined[kWidePathSize * 3];
    const char *whole = path;
    if (IsRelative(path)) {
        if (!ModulePathOf(g_libraryModule, joined, sizeof joined)) return false;
        char *slash = strrchr(joined, '\\');
        char *folderEnd = slash != NULL ? slash + 1 : joined;
        const size_t rest = strlen(path) + 1;
        if (static_cast<size_t>(folderEnd - joined) + rest > sizeof joined) return false;
        memcpy(folderEnd, path, rest);
        whole = joined;
    }
    return FullPathOf(whole, full, size);
}
