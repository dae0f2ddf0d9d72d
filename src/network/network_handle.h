// The handle a network port hands out: the library's own shape
// (../device/library_handle.h) with 'N' (0x4e) in the top byte. The network
// device kind and the port checker both tell a network port's handle by it.
#ifndef SEVRINPORT_NETWORK_NETWORK_HANDLE_H
#define SEVRINPORT_NETWORK_NETWORK_HANDLE_H

#include "../device/library_handle.h"

#include <stdint.h>

const int32_t kNetworkHandleTag = LibraryHandleTag('N');
static_assert(kNetworkHandleTag == (0x4e000000 | kLibraryHandleBits), "network handles as they always were");
// Inline, since every device operation asks it of its handle.
inline bool IsNetworkHandle(int32_t handle) { return IsLibraryHandleOf(handle, kNetworkHandleTag); }

#endif
