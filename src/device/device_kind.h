// One kind of device (the machine's own port, a network port, ...) as the
// table of its operations. Each kind fills one table in its own room; the
// port map's device table lists them, and the device router picks one. The
// operations keep the contract of serial_device.h, the last error
// included.
#ifndef SEVRINPORT_DEVICE_DEVICE_KIND_H
#define SEVRINPORT_DEVICE_DEVICE_KIND_H

#include "serial_device.h"

#include <stdint.h>

// What an optional operation does when a kind has nothing of its own: it
// says nothing to the trace.
inline void DescribesNoOpen(const char *, DeviceHandle, uint32_t, DeviceDescription *) {}
inline void DescribesNothing(DeviceHandle, DeviceDescription *) {}

// Built by a kind in its own room, naming only what it has:
//
//   const DeviceKind kLoopDevice =
//       DeviceKind(Open, Close, ReadSettings, ApplySettings, Write, Read, QueryLineStatus)
//           .DescribingOpen(DescribeOpen)
//           .DescribingWrite(DescribeWrite);
//
// The seven operations every device has are the constructor's; the rest
// keep their defaults unless named. Every step is constexpr, so the table
// is built at compile time and is whole before any call.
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

    constexpr DeviceKind DescribingOpen(void (*describeOpen_)(const char *, DeviceHandle, uint32_t,
                                                              DeviceDescription *)) const {
        DeviceKind kind = *this;
        kind.describeOpen = describeOpen_;
        return kind;
    }
    constexpr DeviceKind DescribingSettings(void (*describeSettings_)(DeviceHandle, DeviceDescription *)) const {
        DeviceKind kind = *this;
        kind.describeSettings = describeSettings_;
        return kind;
    }
    constexpr DeviceKind DescribingWrite(void (*describeWrite_)(DeviceHandle, DeviceDescription *)) const {
        DeviceKind kind = *this;
        kind.describeWrite = describeWrite_;
        return kind;
    }
    constexpr DeviceKind WithWaitingLineQuery() const {
        DeviceKind kind = *this;
        kind.lineQueryWaits = true;
        return kind;
    }

    // Optional, each with its default.
    //
    // What the trace shows of an open of target that gave opened (kNoDevice
    // when refused, with the code the open left, 0 otherwise), and of what
    // a handle's settings came to; a label left NULL when the kind has
    // nothing to say. Asked only of a traced open, right after it.
    void (*describeOpen)(const char *target, DeviceHandle opened, uint32_t refusal,
                         DeviceDescription *description) = DescribesNoOpen;
    void (*describeSettings)(DeviceHandle handle, DeviceDescription *description) = DescribesNothing;
    // What a write that just returned on handle did beyond its count (a
    // queue that took only part of it).
    void (*describeWrite)(DeviceHandle handle, DeviceDescription *description) = DescribesNothing;
    // Whether its line query can wait on the device (a server asked over the
    // network), so that the trace shows such a query has begun.
    bool lineQueryWaits = false;
};

#endif
