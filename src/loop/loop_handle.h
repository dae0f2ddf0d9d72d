// The shape of the handle a loopback port hands out: the library's own
// handle shape (../device/library_handle.h) with 0x4c in the top byte, the
// open's serial number in bits 8..23 and the slot in bits 2..3.
#ifndef SEVRINPORT_LOOP_LOOP_HANDLE_H
#define SEVRINPORT_LOOP_LOOP_HANDLE_H

#include "../device/library_handle.h"

#include <stdint.h>

const int32_t kLoopHandleTag = 0x4c000000 | kLibraryHandleBits;
const int32_t kLoopHandleShape = static_cast<int32_t>(0xff0000f3u);
static_assert((kLoopHandleTag & kLibraryHandleShape) == kLibraryHandleBits,
              "a loopback handle has the library's own shape");
inline bool IsLoopHandle(int32_t handle) { return (handle & kLoopHandleShape) == kLoopHandleTag; }

#endif
