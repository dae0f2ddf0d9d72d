// The device operations the port logic calls, each handed to the network
// device or to the machine's own port: at open by the port map, afterwards
// by the handle. A number the map does not name, and every handle that is
// not a network port's, goes to the local device unchanged.
#include "serial_device.h"

#include "../network/network_device.h"
#include "../network/port_map.h"
#include "local_device.h"

DeviceHandle DeviceOpen(const char *name) {
    char url[kMaxPortUrlLength];
    if (MappedPortUrl(name, url, sizeof url)) return NetworkDeviceOpen(url);
    return LocalDeviceOpen(name);
}

int32_t DeviceClose(DeviceHandle handle) {
    return IsNetworkHandle(handle) ? NetworkDeviceClose(handle) : LocalDeviceClose(handle);
}

// The mode string is the platform's to parse, whatever the port.
void DeviceParseMode(const char *mode, DeviceSettings *settings) { LocalDeviceParseMode(mode, settings); }

int32_t DeviceReadSettings(DeviceHandle handle, DeviceSettings *settings) {
    return IsNetworkHandle(handle) ? NetworkDeviceReadSettings(handle, settings)
                                   : LocalDeviceReadSettings(handle, settings);
}

int32_t DeviceApplySettings(DeviceHandle handle, const DeviceSettings *settings) {
    return IsNetworkHandle(handle) ? NetworkDeviceApplySettings(handle, settings)
                                   : LocalDeviceApplySettings(handle, settings);
}

int32_t DeviceWrite(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written) {
    return IsNetworkHandle(handle) ? NetworkDeviceWrite(handle, bytes, count, written)
                                   : LocalDeviceWrite(handle, bytes, count, written);
}

int32_t DeviceRead(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received) {
    return IsNetworkHandle(handle) ? NetworkDeviceRead(handle, bytes, count, received)
                                   : LocalDeviceRead(handle, bytes, count, received);
}

int32_t DeviceQueryLineStatus(DeviceHandle handle, LineStatus *status) {
    return IsNetworkHandle(handle) ? NetworkDeviceQueryLineStatus(handle, status)
                                   : LocalDeviceQueryLineStatus(handle, status);
}

bool DeviceLineQueryWaits(DeviceHandle handle) { return IsNetworkHandle(handle); }
