// The file beneath the diagnostic log, one entry at a time: open for
// appending (created when missing), write, close. Each line feed is held
// in the file as carriage return and line feed.
#ifndef SEVRINPORT_DIAG_LOG_FILE_H
#define SEVRINPORT_DIAG_LOG_FILE_H

#include <stddef.h>

// A descriptor, or -1 when the file cannot be opened.
int LogFileOpen(const char *name);
void LogFileWrite(int fd, const char *text, size_t length);
void LogFileClose(int fd);

#endif
