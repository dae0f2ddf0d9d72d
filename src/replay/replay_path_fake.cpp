// The native tests' side: the current directory plays the library's folder,
// and a path starting with '/' is whole already.
#include "replay_path.h"

#include <unistd.h>

#include <string.h>

bool ReplayFullPath(const char *path, char *full, size_t size) {
    const size_t rest = strlen(path) + 1;
    if (path[0] == '/') {
        if (rest > size) return false;
        memcpy(full, path, rest);
        return true;
    }
    if (getcwd(full, size) == NULL) return false;
    const size_t folder = strlen(full);
    if (folder + 1 + rest > size) return false;
    full[folder] = '/';
    memcpy(full + folder + 1, path, rest);
    return true;
}
