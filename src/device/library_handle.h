// The shape every handle the library makes for itself shares, for a device
// that is not a kernel object: above 0, with its two low bits set. A kernel
// handle is a multiple of four, and the platform's pseudo-handles are
// negative, so neither ever has it; the device router tests it first and
// a local port's call costs no more than that test.
//
// The bits above the two say which kind and which port: the kind's letter
// in the top byte, the open's serial number in bits 8..23 and the slot in
// bits 2..3, so that a stale handle never names a later open.
#ifndef SEVRINPORT_DEVICE_LIBRARY_HANDLE_H
#define SEVRINPORT_DEVICE_LIBRARY_HANDLE_H

#include <stdint.h>

const int32_t kLibraryHandleBits = 3;
// The sign bit and the two low bits, tested at once.
const int32_t kLibraryHandleShape = static_cast<int32_t>(0x80000000u) | kLibraryHandleBits;

// Inline, since every device operation asks it of its handle.
inline bool IsLibraryHandle(int32_t handle) { return (handle & kLibraryHandleShape) == kLibraryHandleBits; }

// The tag of one kind's handles: its letter in the top byte, with the shape.
constexpr int32_t LibraryHandleTag(char letter) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint8_t>(letter)) << 24) | kLibraryHandleBits;
}
// What a handle keeps of its kind's tag: the top byte and the shape's bits.
const int32_t kLibraryHandleKindMask = static_cast<int32_t>(0xff0000f3u);
inline bool IsLibraryHandleOf(int32_t handle, int32_t tag) { return (handle & kLibraryHandleKindMask) == tag; }
// The handle of a kind's open number serial (its low 16 bits) in slot (0..3).
inline int32_t LibraryHandle(int32_t tag, uint32_t serial, int slot) {
    return tag | static_cast<int32_t>((serial & 0xffffu) << 8) | (slot << 2);
}

#endif
