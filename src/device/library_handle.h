// The one layout of every handle the library makes for itself, for a device
// that is not a kernel object:
//
//   bit 31      0, so the handle is above 0 as a caller expects
//   bits 28..30 the kind's tag, 1..7 (k*HandleTag below)
//   bits 4..27  the open's serial number, 24 bits
//   bits 2..3   the slot the kind keeps the port in
//   bits 0..1   both set
//
// A kernel handle is a multiple of four, and the platform's pseudo-handles
// are negative, so neither ever has this shape; the device router tests it
// first, and a local port's call costs no more than that test. The serial
// keeps each kind's handles unique for 16,777,216 opens, so a stale handle
// never names a later open of the same slot.
#ifndef SEVRINPORT_DEVICE_LIBRARY_HANDLE_H
#define SEVRINPORT_DEVICE_LIBRARY_HANDLE_H

#include <stdint.h>

const int32_t kLibraryHandleBits = 3;
// The sign bit and the two low bits, tested at once.
const int32_t kLibraryHandleShape = static_cast<int32_t>(0x80000000u) | kLibraryHandleBits;

// Inline, since every device operation asks it of its handle.
inline bool IsLibraryHandle(int32_t handle) { return (handle & kLibraryHandleShape) == kLibraryHandleBits; }

// Each kind's tag, given out here alone so that no two kinds share one; the
// kind's row in the device table carries it. 0 is no kind's, and 3, 5, 6 and
// 7 are free. A kind that hands out the machine's own kernel handle needs
// no tag. The network keeps 4, the top nibble its handles always had.
const int32_t kLoopHandleTag = 1;
const int32_t kReplayHandleTag = 2;
const int32_t kNetworkHandleTag = 4;

const int kLibraryHandleTagShift = 28;
const int32_t kLibraryHandleTagMask = 7;
const int kLibraryHandleSerialShift = 4;
const uint32_t kLibraryHandleSerialMask = 0xffffffu;
const int kLibraryHandleSlotShift = 2;
const int32_t kLibraryHandleSlotMask = 3;

// The tag of a handle of the library's shape.
inline int32_t LibraryHandleTag(int32_t handle) { return (handle >> kLibraryHandleTagShift) & kLibraryHandleTagMask; }
// Whether handle is of the library's shape with the kind's tag.
inline bool IsLibraryHandleOf(int32_t handle, int32_t tag) {
    return IsLibraryHandle(handle) && LibraryHandleTag(handle) == tag;
}
// The slot (0..3) a handle of the library's shape names.
inline int LibraryHandleSlot(int32_t handle) { return (handle >> kLibraryHandleSlotShift) & kLibraryHandleSlotMask; }
// The handle of a kind's serial-th open (its low 24 bits) in slot (0..3).
inline int32_t LibraryHandle(int32_t tag, uint32_t serial, int slot) {
    return static_cast<int32_t>((static_cast<uint32_t>(tag) << kLibraryHandleTagShift) |
                                ((serial & kLibraryHandleSerialMask) << kLibraryHandleSerialShift) |
                                (static_cast<uint32_t>(slot) << kLibraryHandleSlotShift)) |
           kLibraryHandleBits;
}

#endif
