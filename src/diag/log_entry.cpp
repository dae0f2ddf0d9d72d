#include "log_entry.h"

#include "../thread/last_error.h"
#include "diagnostic_watch.h"
#include "log_file.h"

#include <string.h>

const char kLogFileName[] = "Sevrinport.txt";

void WriteLogEntry(const char *text) {
    if (g_diagnosticWatch.logEntry != NULL) g_diagnosticWatch.logEntry(text);
    int fd = LogFileOpen(kLogFileName);
    if (fd != -1) {
        LogFileWrite(fd, text, strlen(text));
        LogFileClose(fd);
    }
    SetThreadLastError(0);
}
