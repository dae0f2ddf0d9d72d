// The recording a replay reads: one file, read at any offset, never
// written. Only its bytes are used; nothing in it is opened or run.
//
// replay_file_win32.cpp reads it with the platform's file calls in the DLL,
// replay_file_fake.cpp reads a file of the test machine in the native tests
// and can be made to fail. Errors are the platform's codes.
#ifndef SEVRINPORT_REPLAY_REPLAY_FILE_H
#define SEVRINPORT_REPLAY_REPLAY_FILE_H

#include <stddef.h>
#include <stdint.h>

typedef void *ReplayFile;

// What a path that names no file is refused with: ERROR_BAD_FILE_TYPE, and
// the reason. A port, a pipe or a FIFO would be read as the device it is,
// and a silent one would never answer.
const uint32_t kErrorNotAFile = 222;
const char kNotAFileReason[] = "it is no file but a port, a pipe or another device: only a file is replayed";

// Opens the file for reading, shared with every writer (a trace may still
// be growing), in a way that cannot wait on a far end; refuses anything but
// a file with kErrorNotAFile before reading a byte of it. Returns 0 and the
// file, or the error code.
uint32_t ReplayFileOpen(const char *path, ReplayFile *file);
// Reads up to size bytes at offset; fewer only at the end of the file.
// Returns 0, or the error code.
uint32_t ReplayFileRead(ReplayFile file, uint64_t offset, void *bytes, uint32_t size, uint32_t *got);
void ReplayFileClose(ReplayFile file);

#endif
