// The shape of the handle a network port hands out: the library's own
// handle shape (../device/library_handle.h) with 4 in the top four bits,
// the open's serial number in bits 4..27 and the slot in bits 2..3. The
// network device kind and the port checker both tell a network port's
// handle by it. A serial number of 24 bits keeps a handle unique for
// 16,777,216 opens, so a stale handle meets no new connection.
#ifndef SEVRINPORT_NETWORK_NETWORK_HANDLE_H
#define SEVRINPORT_NETWORK_NETWORK_HANDLE_H

#include "../device/library_handle.h"

#include <stdint.h>

const int32_t kNetworkHandleTag = 0x40000000 | kLibraryHandleBits;
const int32_t kNetworkHandleShape = static_cast<int32_t>(0xf0000003u);
const uint32_t kNetworkSerialMask = 0xffffffu;
static_assert((kNetworkHandleTag & kLibraryHandleShape) == kLibraryHandleBits,
              "a network handle has the library's own shape");
// Inline, since every device operation asks it of its handle.
inline bool IsNetworkHandle(int32_t handle) { return (handle & kNetworkHandleShape) == kNetworkHandleTag; }
// The handle of the serial-th open, in slot (0..3).
inline int32_t NetworkHandle(uint32_t serial, int32_t slot) {
    return kNetworkHandleTag | static_cast<int32_t>((serial & kNetworkSerialMask) << 4) | (slot << 2);
}

#endif
