// One kind of device (the machine's own port, a network port, ...) as the
// table of its operations. Each kind fills one table in its own room; the
// device router picks the table and is the only place that knows the
// kinds. The operations keep the contract of serial_device.h, the last
// error included.
#ifndef SEVRINPORT_DEVICE_DEVICE_KIND_H
#define SEVRINPORT_DEVICE_DEVICE_KIND_H

#include "serial_device.h"

struct DeviceKind {
    // Opens what target names: the device name for the machine's own port,
    // the port map's entry for every other kind.
    DeviceHandle (*open)(const char *target);
    int32_t (*close)(DeviceHandle handle);
    int32_t (*readSettings)(DeviceHandle handle, DeviceSettings *settings);
    int32_t (*applySettings)(DeviceHandle handle, const DeviceSettings *settings);
    int32_t (*write)(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written);
    int32_t (*read)(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received);
    int32_t (*queryLineStatus)(DeviceHandle handle, LineStatus *status);
    // True for a handle of this kind's shape, open or not, so that a stale
    // handle meets the kind that made it and is refused there; asked only of
    // a handle of the library's own shape (library_handle.h). NULL for the
    // machine's own port, which takes every other handle.
    bool (*owns)(DeviceHandle handle);
    // What the trace shows of an open of target that gave opened (kNoDevice
    // when refused), and of what a handle's settings came to; NULL, or a
    // label left NULL, when the kind has nothing to say.
    void (*describeOpen)(const char *target, DeviceHandle opened, DeviceDescription *description);
    void (*describeSettings)(DeviceHandle handle, DeviceDescription *description);
};

#endif
