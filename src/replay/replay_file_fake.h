// The recording's file in the native tests: a real file of the test
// machine, with reads that can be made to fail and a count of what was read.
#ifndef SEVRINPORT_REPLAY_REPLAY_FILE_FAKE_H
#define SEVRINPORT_REPLAY_REPLAY_FILE_FAKE_H

#include <stdint.h>

// Every read that reaches past offset fails with code (0: none fails).
void FakeReplayFileFailPast(uint64_t offset, uint32_t code);
// Bytes read, and files open, since the last reset.
uint64_t FakeReplayFileBytesRead();
int FakeReplayFilesOpen();
void FakeReplayFileReset();

#endif
