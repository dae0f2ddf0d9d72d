// One kind of device (the machine's own port, a network port, ...) as the
// table of its operations. Each kind fills one table in its own room; the
// device router picks the table and is the only place that knows the
// kinds. The operations keep the contract of serial_device.h, the last
// error included.
#ifndef SEVRINPORT_DEVICE_DEVICE_KIND_H
#define SEVRINPORT_DEVICE_DEVICE_KIND_H

#include "serial_device.h"

// What an optional operation does when a kind has nothing of its own: owns
// no handle, says nothing to the trace.
inline bool OwnsNoHandle(DeviceHandle) { return false; }
inline void DescribesNoOpen(const char *, DeviceHandle, DeviceDescription *) {}
inline void DescribesNothing(DeviceHandle, DeviceDescription *) {}

// Built by a kind in its own room, naming only what it has:
//
//   constexpr DeviceKind LoopKind() {
//       DeviceKind kind(Open, Close, ReadSettings, ApplySettings, Write, Read, QueryLineStatus);
//       kind.owns = OwnsHandle;
//       return kind;
//   }
//   const DeviceKind kLoopDevice = LoopKind();
//
// The seven operations every device has are the constructor's; the rest
// keep their defaults unless set. Being constexpr, the table is built at
// compile time and is whole before any call.
struct DeviceKind {
    constexpr DeviceKind(DeviceHandle (*open_)(const char *, const char *), int32_t (*close_)(DeviceHandle),
                         int32_t (*readSettings_)(DeviceHandle, DeviceSettings *),
                         int32_t (*applySettings_)(DeviceHandle, const DeviceSettings *),
                         int32_t (*write_)(DeviceHandle, const void *, uint32_t, uint32_t *),
                         int32_t (*read_)(DeviceHandle, void *, uint32_t, uint32_t *),
                         int32_t (*queryLineStatus_)(DeviceHandle, LineStatus *))
        : open(open_), close(close_), readSettings(readSettings_), applySettings(applySettings_), write(write_),
          read(read_), queryLineStatus(queryLineStatus_) {}

    // Opens what target names: the device name for the machine's own port,
    // the port map's entry for every other kind. name is the device the
    // port logic asked for ("\\.\COM7"), for a kind that plays a recorded
    // port of that number.
    DeviceHandle (*open)(const char *target, const char *name);
    int32_t (*close)(DeviceHandle handle);
    int32_t (*readSettings)(DeviceHandle handle, DeviceSettings *settings);
    int32_t (*applySettings)(DeviceHandle handle, const DeviceSettings *settings);
    int32_t (*write)(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written);
    int32_t (*read)(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received);
    int32_t (*queryLineStatus)(DeviceHandle handle, LineStatus *status);

    // Optional, each with its default.
    //
    // True for a handle of this kind's shape, open or not, so that a stale
    // handle meets the kind that made it and is refused there; asked only of
    // a handle of the library's own shape (library_handle.h). The machine's
    // own port, which takes every other handle, owns none itself.
    bool (*owns)(DeviceHandle handle) = OwnsNoHandle;
    // What the trace shows of an open of target that gave opened (kNoDevice
    // when refused), and of what a handle's settings came to; a label left
    // NULL when the kind has nothing to say.
    void (*describeOpen)(const char *target, DeviceHandle opened, DeviceDescription *description) = DescribesNoOpen;
    void (*describeSettings)(DeviceHandle handle, DeviceDescription *description) = DescribesNothing;
    // What a write that just returned on handle did beyond its count (a
    // queue that took only part of it).
    void (*describeWrite)(DeviceHandle handle, DeviceDescription *description) = DescribesNothing;
    // Whether its line query can wait on the device (a server asked over the
    // network), so that the trace shows such a query has begun.
    bool lineQueryWaits = false;
};

#endif
