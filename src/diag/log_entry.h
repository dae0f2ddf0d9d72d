// Appends one text to "Sevrinport.txt" in the current directory.
#ifndef SEVRINPORT_DIAG_LOG_ENTRY_H
#define SEVRINPORT_DIAG_LOG_ENTRY_H

extern const char kLogFileName[];

// An entry that cannot be written is lost without a word. The thread's
// last error is 0 afterwards, whatever the file operations did.
void WriteLogEntry(const char *text);

#endif
