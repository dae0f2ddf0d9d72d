// The runtime's low-level file calls; text mode turns each line feed into
// carriage return and line feed on the way out.
#include "log_file.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

int LogFileOpen(const char *name) {
    return _open(name, _O_WRONLY | _O_APPEND | _O_CREAT | _O_TEXT, _S_IREAD | _S_IWRITE);
}

void LogFileWrite(int fd, const char *text, size_t length) { _write(fd, text, static_cast<unsigned>(length)); }

void LogFileClose(int fd) { _close(fd); }
