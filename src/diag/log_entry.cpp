#include "log_entry.h"

#include "../thread/last_error.h"
#include "../trace/trace.h"
#include "log_file.h"

#include <string.h>

const char kLogFileName[] = "Sevrinport.txt";

void WriteLogEntry(const char *text) {
    if (g_traceOn) TraceLogEntry(text);
    int fd = LogFileOpen(kLogFileName);
    if (fd != -1) {
        LogFileWrite(fd, text, strlen(text));
        LogFileClose(fd);
    }
    SetThreadLastError(0);
}
