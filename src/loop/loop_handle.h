// The handle a loopback port hands out: the library's own shape
// (../device/library_handle.h) with 'L' in the top byte.
#ifndef SEVRINPORT_LOOP_LOOP_HANDLE_H
#define SEVRINPORT_LOOP_LOOP_HANDLE_H

#include "../device/library_handle.h"

#include <stdint.h>

const int32_t kLoopHandleTag = LibraryHandleTag('l');
inline bool IsLoopHandle(int32_t handle) { return IsLibraryHandleOf(handle, kLoopHandleTag); }

#endif
