#include "file_identity.h"

#include "../text/c_string.h"
#include "wide_path.h"

#include <windows.h>

namespace {

struct FileIdentity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
};

// Opened for its attributes alone and shared every way, so that a file in
// use (the library's own, an editor's) is still told.
bool IdentityOf(const char *path, FileIdentity *identity) {
    wchar_t wide[kWidePathSize];
    if (!WidePathOf(path, wide, kWidePathSize)) return false;
    const HANDLE file = CreateFileW(wide, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    NULL, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, NULL);
    if (file == INVALID_HANDLE_VALUE) return false;
    BY_HANDLE_FILE_INFORMATION information;
    const bool told = GetFileInformationByHandle(file, &information) != 0;
    CloseHandle(file);
    if (!told) return false;
    identity->volume = information.dwVolumeSerialNumber;
    identity->indexHigh = information.nFileIndexHigh;
    identity->indexLow = information.nFileIndexLow;
    return true;
}

} // namespace

bool SameFile(const char *a, const char *b) {
    FileIdentity first;
    FileIdentity second;
    if (IdentityOf(a, &first) && IdentityOf(b, &second))
        return first.volume == second.volume && first.indexHigh == second.indexHigh &&
               first.indexLow == second.indexLow;
    return EqualsIgnoringCase(a, b);
}
