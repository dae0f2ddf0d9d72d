// The shape every handle the library makes for itself shares, for a device
// that is not a kernel object: above 0, with its two low bits set. A kernel
// handle is a multiple of four, and the platform's pseudo-handles are
// negative, so neither ever has it; the device router tests it first and
// a local port's call costs no more than that test.
//
// The bits above the two say which kind and which port; each kind lays
// them out itself.
#ifndef SEVRINPORT_DEVICE_LIBRARY_HANDLE_H
#define SEVRINPORT_DEVICE_LIBRARY_HANDLE_H

#include <stdint.h>

const int32_t kLibraryHandleBits = 3;
// The sign bit and the two low bits, tested at once.
const int32_t kLibraryHandleShape = static_cast<int32_t>(0x80000000u) | kLibraryHandleBits;

// Inline, since every device operation asks it of its handle.
inline bool IsLibraryHandle(int32_t handle) { return (handle & kLibraryHandleShape) == kLibraryHandleBits; }

#endif
