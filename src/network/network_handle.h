// The shape of the handle a network port hands out: above 0, with its two
// low bits set, which a kernel handle never has. The device router and the
// port checker both tell a network port's handle by it.
#ifndef SEVRINPORT_NETWORK_NETWORK_HANDLE_H
#define SEVRINPORT_NETWORK_NETWORK_HANDLE_H

#include <stdint.h>

const int32_t kNetworkHandleTag = 0x4e000003;
const int32_t kNetworkHandleShape = static_cast<int32_t>(0xff0000f3u);
// Inline, since every device operation asks it of its handle.
inline bool IsNetworkHandle(int32_t handle) { return (handle & kNetworkHandleShape) == kNetworkHandleTag; }

#endif
