// The shape of the handle a replayed port hands out: the library's own
// handle shape (../device/library_handle.h) with 0x52 in the top byte, the
// open's serial number in bits 8..23 and the slot in bits 2..3.
#ifndef SEVRINPORT_REPLAY_REPLAY_HANDLE_H
#define SEVRINPORT_REPLAY_REPLAY_HANDLE_H

#include "../device/library_handle.h"

#include <stdint.h>

const int32_t kReplayHandleTag = 0x52000000 | kLibraryHandleBits;
const int32_t kReplayHandleShape = static_cast<int32_t>(0xff0000f3u);
static_assert((kReplayHandleTag & kLibraryHandleShape) == kLibraryHandleBits,
              "a replayed port's handle has the library's own shape");
inline bool IsReplayHandle(int32_t handle) { return (handle & kReplayHandleShape) == kReplayHandleTag; }

#endif
