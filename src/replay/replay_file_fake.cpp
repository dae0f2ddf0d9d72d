#include "replay_file_fake.h"
#include "replay_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const uint32_t kFileNotFound = 2; // ERROR_FILE_NOT_FOUND
const uint32_t kAccessDenied = 5; // ERROR_ACCESS_DENIED
const uint32_t kReadFault = 30;   // ERROR_READ_FAULT
const uint32_t kTooManyOpen = 4;  // ERROR_TOO_MANY_OPEN_FILES

uint64_t g_failPast = 0;
uint32_t g_failCode = 0;
uint64_t g_bytesRead = 0;
int g_open = 0;
// A file is its slot here, the descriptor in it; -1 when free.
int g_descriptors[8] = {-1, -1, -1, -1, -1, -1, -1, -1};

int Descriptor(ReplayFile file) { return *static_cast<int *>(file); }

} // namespace

void FakeReplayFileFailPast(uint64_t offset, uint32_t code) {
    g_failPast = offset;
    g_failCode = code;
}

uint64_t FakeReplayFileBytesRead() { return g_bytesRead; }
int FakeReplayFilesOpen() { return g_open; }

void FakeReplayFileReset() {
    g_failPast = 0;
    g_failCode = 0;
    g_bytesRead = 0;
}

uint32_t ReplayFileOpen(const char *path, ReplayFile *file) {
    // Without O_NONBLOCK a FIFO's open waits for a writer.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd == -1) return errno == ENOENT ? kFileNotFound : kAccessDenied;
    struct stat kind;
    if (fstat(fd, &kind) != 0 || !S_ISREG(kind.st_mode)) {
        close(fd);
        return kErrorNotAFile;
    }
    for (int &slot : g_descriptors) {
        if (slot != -1) continue;
        slot = fd;
        ++g_open;
        *file = &slot;
        return 0;
    }
    close(fd);
    return kTooManyOpen;
}

uint32_t ReplayFileRead(ReplayFile file, uint64_t offset, void *bytes, uint32_t size, uint32_t *got) {
    *got = 0;
    if (g_failCode != 0 && offset + size > g_failPast) return g_failCode;
    const ssize_t n = pread(Descriptor(file), bytes, size, static_cast<off_t>(offset));
    if (n < 0) return kReadFault;
    *got = static_cast<uint32_t>(n);
    g_bytesRead += static_cast<uint64_t>(n);
    return 0;
}

void ReplayFileClose(ReplayFile file) {
    close(Descriptor(file));
    *static_cast<int *>(file) = -1;
    --g_open;
}
