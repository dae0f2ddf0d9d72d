// The files the trace writes into: its file, and the one its rotation
// moves it to. The trace sets them when it starts and clears them when it
// stops; a room beneath it asks of them rather than of the trace, as a
// replay does before it reads a recording (one of these would be its own
// output, and a rotation would replace it).
#ifndef SEVRINPORT_FILES_TRACE_FILES_H
#define SEVRINPORT_FILES_TRACE_FILES_H

// Full paths, UTF-8; NULL for both when the trace writes into no file.
void SetTraceFiles(const char *path, const char *oldPath);
bool IsTraceFile(const char *fullPath);

#endif
