// POSIX files have no text mode, so line feeds are widened here, through a
// small stack buffer to keep the no-allocation rule.
#include "log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int LogFileOpen(const char *name) { return open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, S_IRUSR | S_IWUSR); }

static void WriteAll(int fd, const char *bytes, size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, bytes, length);
        if (n <= 0) return;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
}

void LogFileWrite(int fd, const char *text, size_t length) {
    char chunk[128];
    size_t used = 0;
    for (size_t i = 0; i < length; ++i) {
        if (used + 2 > sizeof chunk) {
            WriteAll(fd, chunk, used);
            used = 0;
        }
        if (text[i] == '\n') chunk[used++] = '\r';
        chunk[used++] = text[i];
    }
    WriteAll(fd, chunk, used);
}

void LogFileClose(int fd) { close(fd); }
