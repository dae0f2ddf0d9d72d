// The handle a replayed port hands out: the library's own shape
// (../device/library_handle.h) with 'R' in the top byte.
#ifndef SEVRINPORT_REPLAY_REPLAY_HANDLE_H
#define SEVRINPORT_REPLAY_REPLAY_HANDLE_H

#include "../device/library_handle.h"

#include <stdint.h>

const int32_t kReplayHandleTag = LibraryHandleTag('r');
inline bool IsReplayHandle(int32_t handle) { return IsLibraryHandleOf(handle, kReplayHandleTag); }

#endif
