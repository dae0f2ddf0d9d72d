// The device operations the port logic calls, each handed to one kind of
// device: at open by the port map, afterwards by the handle's shape. This
// is the one place that knows the kinds; a new kind is one row below.
//
// A number the map does not name, and every handle not of the library's
// own shape, goes to the machine's own port unchanged: each operation tests
// the shape first, so that a local port's call costs that test alone.
#include "../device/serial_device.h"

#include "../device/device_kind.h"
#include "../device/library_handle.h"
#include "../local/local_device.h"
#include "../loop/loop_device.h"
#include "../loop/loop_entry.h"
#include "../network/network_device.h"
#include "../network/port_map.h"
#include "../network/port_url.h"
#include "../replay/replay_device.h"
#include "../replay/replay_entry.h"

#include <string.h>

namespace {

// The kinds a port map entry can name, picked by the scheme its entry
// starts with; the row without a scheme takes every other entry, and ends
// the table.
struct MappedKind {
    const char *scheme; // as "loop://", matched without case
    const DeviceKind *kind;
};
const MappedKind kMappedKinds[] = {
    {kLoopScheme, &kLoopDevice},
    {kReplayScheme, &kReplayDevice},
    {NULL, &kNetworkDevice},
};

// The last open of a mapped number: what was tried, for the trace to be
// told of a refused open without reading the map again.
struct MappedOpen {
    const DeviceKind *kind; // NULL after an open of the machine's own port
    char name[32];
    char entry[kMaxPortUrlLength];
};
MappedOpen g_lastMappedOpen;

const DeviceKind &KindOfEntry(const char *entry) {
    const MappedKind *row = kMappedKinds;
    while (row->scheme != NULL && !HasUrlScheme(entry, row->scheme)) ++row;
    return *row->kind;
}

// The kind that made a handle of the library's own shape; the machine's own
// port for one no kind owns, which refuses it as it refuses any other.
// Kept out of line: inlined, its loop made every local port's call pay a
// frame it never uses.
[[gnu::noinline]] const DeviceKind &KindOfMade(DeviceHandle handle) {
    const MappedKind *row = kMappedKinds;
    const MappedKind *const end = kMappedKinds + sizeof kMappedKinds / sizeof kMappedKinds[0];
    while (row != end && !row->kind->owns(handle)) ++row;
    return row != end ? *row->kind : kLocalDevice;
}

} // namespace

DeviceHandle DeviceOpen(const char *name) {
    MappedOpen &tried = g_lastMappedOpen;
    tried.kind = NULL;
    if (!MappedPortUrl(name, tried.entry, sizeof tried.entry)) return kLocalDevice.open(name, name);
    const DeviceKind &kind = KindOfEntry(tried.entry);
    // A name too long to keep is never described.
    if (strlen(name) < sizeof tried.name) {
        memcpy(tried.name, name, strlen(name) + 1);
        tried.kind = &kind;
    }
    return kind.open(tried.entry, name);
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

void DeviceDescribeOpen(const char *name, DeviceHandle opened, DeviceDescription *description) {
    description->label = NULL;
    description->text[0] = '\0';
    const MappedOpen &tried = g_lastMappedOpen;
    if (tried.kind == NULL || strcmp(tried.name, name) != 0) return;
    tried.kind->describeOpen(tried.entry, opened, description);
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
