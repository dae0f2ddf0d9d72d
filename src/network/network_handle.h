// The shape of the handle a network port hands out: the library's own
// handle shape (../device/library_handle.h) with 0x4e in the top byte, the
// open's serial number in bits 8..23 and the slot in bits 2..3. The network
// device kind and the port checker both tell a network port's handle by it.
#ifndef SEVRINPORT_NETWORK_NETWORK_HANDLE_H
#define SEVRINPORT_NETWORK_NETWORK_HANDLE_H

#include "../device/library_handle.h"

#include <stdint.h>

const int32_t kNetworkHandleTag = 0x4e000000 | kLibraryHandleBits;
const int32_t kNetworkHandleShape = static_cast<int32_t>(0xff0000f3u);
static_assert((kNetworkHandleTag & kLibraryHandleShape) == kLibraryHandleBits,
              "a network handle has the library's own shape");
// Inline, since every device operation asks it of its handle.
inline bool IsNetworkHandle(int32_t handle) { return (handle & kNetworkHandleShape) == kNetworkHandleTag; }

#endif
