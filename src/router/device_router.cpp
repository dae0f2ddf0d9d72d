// The device operations the port logic calls, each handed to one kind of
// device: at open by the port map's rows, afterwards by the handle's shape
// and the device table's tags (../port_map/map_devices.h). The router
// names no kind but the machine's own port.
//
// A number the map does not name, and every handle not of the library's
// own shape, goes to the machine's own port unchanged: each operation tests
// the shape first, so that a local port's call costs that test alone.
#include "../device/serial_device.h"

#include "../device/device_kind.h"
#include "../device/device_errors.h"
#include "../device/library_handle.h"
#include "../local/local_device.h"
#include "../port_map/map_devices.h"
#include "../port_map/port_map.h"
#include "../settings/settings_parser.h"

namespace {

// The kind that made a handle of the library's own shape; the machine's own
// port for one no kind owns, which refuses it as it refuses any other.
// Kept out of line: inlined, its loop made every local port's call pay a
// frame it never uses.
[[gnu::noinline]] const DeviceKind &KindOfMade(DeviceHandle handle) {
    const MapDevice *row = kMapDevices;
    const MapDevice *const end = kMapDevices + kMapDeviceCount;
    const int32_t tag = LibraryHandleTag(handle);
    while (row != end && (row->tag == 0 || row->tag != tag)) ++row;
    return row != end ? *row->kind : kLocalDevice;
}

} // namespace

DeviceHandle DeviceOpen(const char *name, DeviceDescription *description) {
    if (description != NULL) {
        description->label = NULL;
        description->text[0] = '\0';
    }
    char entry[kMaxSettingValue + 1];
    if (!MappedPortUrl(name, entry, sizeof entry)) return kLocalDevice.open(name, name);
    const DeviceKind *kind = DeviceOfEntry(entry);
    // An entry of no kind was refused, and logged, by the map.
    if (kind == NULL) {
        if (description != NULL) DescribeUnclaimedEntry(entry, description);
        SetThreadLastError(kErrorBadPathname);
        return kNoDevice;
    }
    const DeviceHandle opened = kind->open(entry, name);
    if (description != NULL) {
        const uint32_t refusal = opened == kNoDevice ? ThreadLastError() : 0;
        const LastErrorKept kept;
        kind->describeOpen(entry, opened, refusal, description);
    }
    return opened;
}

int32_t DeviceClose(DeviceHandle handle) {
    if (IsLibraryHandle(handle)) return KindOfMade(handle).close(handle);
    return kLocalDevice.close(handle);
}

// The mode string is the platform's to parse, whatever the port.
void DeviceParseMode(const char *mode, DeviceSettings *settings) { LocalDeviceParseMode(mode, settings); }

int32_t DeviceReadSettings(DeviceHandle handle, DeviceSettings *settings) {
    if (IsLibraryHandle(handle)) return KindOfMade(handle).readSettings(handle, settings);
    return kLocalDevice.readSettings(handle, settings);
}

int32_t DeviceApplySettings(DeviceHandle handle, const DeviceSettings *settings) {
    if (IsLibraryHandle(handle)) return KindOfMade(handle).applySettings(handle, settings);
    return kLocalDevice.applySettings(handle, settings);
}

int32_t DeviceWrite(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written) {
    if (IsLibraryHandle(handle)) return KindOfMade(handle).write(handle, bytes, count, written);
    return kLocalDevice.write(handle, bytes, count, written);
}

int32_t DeviceRead(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received) {
    if (IsLibraryHandle(handle)) return KindOfMade(handle).read(handle, bytes, count, received);
    return kLocalDevice.read(handle, bytes, count, received);
}

int32_t DeviceQueryLineStatus(DeviceHandle handle, LineStatus *status) {
    if (IsLibraryHandle(handle)) return KindOfMade(handle).queryLineStatus(handle, status);
    return kLocalDevice.queryLineStatus(handle, status);
}

void DeviceDescribeSettings(DeviceHandle handle, DeviceDescription *description) {
    description->label = NULL;
    description->text[0] = '\0';
    if (!IsLibraryHandle(handle)) return;
    KindOfMade(handle).describeSettings(handle, description);
}

void DeviceDescribeWrite(DeviceHandle handle, DeviceDescription *description) {
    description->label = NULL;
    description->text[0] = '\0';
    if (!IsLibraryHandle(handle)) return;
    KindOfMade(handle).describeWrite(handle, description);
}

bool DeviceLineQueryWaits(DeviceHandle handle) { return IsLibraryHandle(handle) && KindOfMade(handle).lineQueryWaits; }
