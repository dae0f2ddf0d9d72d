// The native tests' side: the host's device and inode numbers, which a
// hard link or a symbolic link shares with its file.
#include "file_identity.h"

#include "../text/c_string.h"

#include <sys/stat.h>

bool SameFile(const char *a, const char *b) {
    struct stat first;
    struct stat second;
    if (stat(a, &first) == 0 && stat(b, &second) == 0)
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    return EqualsIgnoringCase(a, b);
}
