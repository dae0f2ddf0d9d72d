// The present serial ports through SetupAPI, which the DLL does not import:
// it, cfgmgr32 and advapi32 are loaded at the first listing, by their full
// paths in the system folder, so that a file of the same name beside the
// application is never the one loaded. A library whose map names no
// adapter loads nothing here.
#include "present_ports.h"

#include "../text/c_string.h"
#include "../thread/last_error.h"

#include <windows.h>

#include <cfgmgr32.h>
#include <setupapi.h>

#include <string.h>

namespace {

// The class of serial and parallel ports, {4d36e978-e325-11ce-bfc1-08002be10318}.
const GUID kPortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};
// The COM-port interface, {86e0d1e0-8089-11d0-9ce4-08003e301f73}: offered
// by serial devices of other classes too, a modem driver's CDC port.
const GUID kComPortInterface = {0x86e0d1e0, 0x8089, 0x11d0, {0x9c, 0xe4, 0x08, 0x00, 0x3e, 0x30, 0x1f, 0x73}};

struct DeviceCalls {
    decltype(&::SetupDiGetClassDevsA) classDevices;
    decltype(&::SetupDiEnumDeviceInfo) enumDevice;
    decltype(&::SetupDiEnumDeviceInterfaces) enumInterface;
    decltype(&::SetupDiGetDeviceInterfaceDetailA) interfaceDetail;
    decltype(&::SetupDiGetDeviceInstanceIdA) instanceId;
    decltype(&::SetupDiGetDeviceRegistryPropertyA) property;
    decltype(&::SetupDiOpenDevRegKey) openKey;
    decltype(&::SetupDiDestroyDeviceInfoList) destroy;
    decltype(&::CM_Get_Parent) parent;
    decltype(&::CM_Get_Device_IDA) deviceId;
    decltype(&::CM_Get_DevNode_Registry_PropertyA) nodeProperty;
    decltype(&::RegQueryValueExA) queryValue;
    decltype(&::RegCloseKey) closeKey;
};

DeviceCalls g_calls;
// 0 not yet asked, 1 being loaded, 2 loaded, 3 not to be had.
LONG volatile g_state;

HMODULE LoadSystemLibrary(const char *name) {
    char path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    const size_t nameLength = strlen(name);
    if (length == 0 || length + 1 + nameLength + 1 > sizeof path) return NULL;
    path[length] = '\\';
    memcpy(path + length + 1, name, nameLength + 1);
    // An absolute path: the loader searches nowhere else.
    return LoadLibraryA(path);
}

template <class Fn> bool Resolve(HMODULE module, const char *name, Fn *fn) {
    // The platform hands every export back as one generic pointer type.
    *fn = module == NULL ? NULL : reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    return *fn != NULL;
}

bool Load() {
    DeviceCalls c;
    const HMODULE setup = LoadSystemLibrary("setupapi.dll");
    const HMODULE config = LoadSystemLibrary("cfgmgr32.dll");
    const HMODULE registry = LoadSystemLibrary("advapi32.dll");
    const bool all = Resolve(setup, "SetupDiGetClassDevsA", &c.classDevices) &&
                     Resolve(setup, "SetupDiEnumDeviceInfo", &c.enumDevice) &&
                     Resolve(setup, "SetupDiEnumDeviceInterfaces", &c.enumInterface) &&
                     Resolve(setup, "SetupDiGetDeviceInterfaceDetailA", &c.interfaceDetail) &&
                     Resolve(setup, "SetupDiGetDeviceInstanceIdA", &c.instanceId) &&
                     Resolve(setup, "SetupDiGetDeviceRegistryPropertyA", &c.property) &&
                     Resolve(setup, "SetupDiOpenDevRegKey", &c.openKey) &&
                     Resolve(setup, "SetupDiDestroyDeviceInfoList", &c.destroy) &&
                     Resolve(config, "CM_Get_Parent", &c.parent) && Resolve(config, "CM_Get_Device_IDA", &c.deviceId) &&
                     Resolve(config, "CM_Get_DevNode_Registry_PropertyA", &c.nodeProperty) &&
                     Resolve(registry, "RegQueryValueExA", &c.queryValue) &&
                     Resolve(registry, "RegCloseKey", &c.closeKey);
    // Kept loaded for the life of the process, as the sockets are.
    if (all) g_calls = c;
    return all;
}

// Once per process, whichever thread asks first; the others wait for it.
bool Loaded() {
    for (;;) {
        const LONG state = InterlockedCompareExchange(&g_state, 1, 0);
        if (state == 0) {
            const bool loaded = Load();
            InterlockedExchange(&g_state, loaded ? 2 : 3);
            return loaded;
        }
        if (state >= 2) return state == 2;
        Sleep(0);
    }
}

// A text property, or its first string for a multi-string; "" when none.
void TextProperty(HDEVINFO devices, SP_DEVINFO_DATA *device, DWORD property, char *text, size_t size) {
    // Two zeros past what the call may fill, so that a multi-string that
    // was cut still ends.
    char value[1024];
    DWORD type = 0;
    text[0] = '\0';
    memset(value, 0, sizeof value);
    if (!g_calls.property(devices, device, property, &type, reinterpret_cast<BYTE *>(value), sizeof value - 2, NULL))
        return;
    if (type == REG_SZ || type == REG_MULTI_SZ) CopyBounded(text, value, size);
}

void PortNameOf(HDEVINFO devices, SP_DEVINFO_DATA *device, char *name, size_t size) {
    name[0] = '\0';
    HKEY key = g_calls.openKey(devices, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE || key == NULL) return;
    char value[kPortNameSize + 2];
    DWORD length = sizeof value - 1, type = 0;
    memset(value, 0, sizeof value);
    const LONG result = g_calls.queryValue(key, "PortName", NULL, &type, reinterpret_cast<BYTE *>(value), &length);
    g_calls.closeKey(key);
    // A name too long for any COM number is none.
    if (result == ERROR_SUCCESS && type == REG_SZ && strlen(value) < size) CopyBounded(name, value, size);
}

// The USB device a port's driver sits on: for FTDI's bus and a composite
// device's interface, it is the parent that carries the location.
void ParentOf(DEVINST device, PresentPort *port) {
    DEVINST parent = 0;
    if (g_calls.parent(&parent, device, 0) != CR_SUCCESS) return;
    if (g_calls.deviceId(parent, port->parentId, sizeof port->parentId, 0) != CR_SUCCESS) port->parentId[0] = '\0';
    char location[kLocationSize + 2];
    ULONG type = 0, length = sizeof location - 1;
    memset(location, 0, sizeof location);
    if (g_calls.nodeProperty(parent, CM_DRP_LOCATION_INFORMATION, &type, location, &length, 0) == CR_SUCCESS &&
        type == REG_SZ)
        CopyBounded(port->parentLocation, location, sizeof port->parentLocation);
}

bool Listed(const PresentPort *ports, size_t count, const char *instanceId) {
    for (size_t i = 0; i < count; ++i)
        if (EqualsIgnoringCase(ports[i].instanceId, instanceId)) return true;
    return false;
}

// Adds the device unless it is listed already; counts those past capacity.
void AddDevice(HDEVINFO devices, SP_DEVINFO_DATA *device, PresentPort *ports, size_t capacity, size_t *count) {
    char id[kDeviceIdSize];
    if (!g_calls.instanceId(devices, device, id, sizeof id, NULL)) return;
    if (Listed(ports, *count < capacity ? *count : capacity, id)) return;
    if (*count < capacity) {
        PresentPort *port = &ports[*count];
        memset(port, 0, sizeof *port);
        CopyBounded(port->instanceId, id, sizeof port->instanceId);
        TextProperty(devices, device, SPDRP_HARDWAREID, port->hardwareId, sizeof port->hardwareId);
        TextProperty(devices, device, SPDRP_FRIENDLYNAME, port->friendlyName, sizeof port->friendlyName);
        TextProperty(devices, device, SPDRP_LOCATION_INFORMATION, port->location, sizeof port->location);
        PortNameOf(devices, device, port->portName, sizeof port->portName);
        ParentOf(device->DevInst, port);
    }
    ++*count;
}

void AddClassDevices(HDEVINFO devices, PresentPort *ports, size_t capacity, size_t *count) {
    if (devices == INVALID_HANDLE_VALUE) return;
    SP_DEVINFO_DATA device;
    memset(&device, 0, sizeof device);
    device.cbSize = sizeof device;
    for (DWORD index = 0; g_calls.enumDevice(devices, index, &device); ++index)
        AddDevice(devices, &device, ports, capacity, count);
    g_calls.destroy(devices);
}

// The devices of the interfaces present: the set may hold devices whose
// interface is not linked now (Wine's does), which only the interfaces'
// own enumeration leaves out.
void AddInterfaceDevices(HDEVINFO devices, PresentPort *ports, size_t capacity, size_t *count) {
    if (devices == INVALID_HANDLE_VALUE) return;
    SP_DEVICE_INTERFACE_DATA link;
    memset(&link, 0, sizeof link);
    link.cbSize = sizeof link;
    for (DWORD index = 0; g_calls.enumInterface(devices, NULL, &kComPortInterface, index, &link); ++index) {
        // Room for the interface's path, which is not used, beside its device.
        alignas(SP_DEVICE_INTERFACE_DETAIL_DATA_A) char room[1024];
        SP_DEVICE_INTERFACE_DETAIL_DATA_A *path = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_A *>(room);
        path->cbSize = sizeof *path;
        SP_DEVINFO_DATA device;
        memset(&device, 0, sizeof device);
        device.cbSize = sizeof device;
        if (g_calls.interfaceDetail(devices, &link, path, sizeof room, NULL, &device))
            AddDevice(devices, &device, ports, capacity, count);
    }
    g_calls.destroy(devices);
}

} // namespace

size_t ListPresentPorts(PresentPort *ports, size_t capacity) {
    const LastErrorKept kept;
    if (!Loaded()) return 0;
    size_t count = 0;
    AddClassDevices(g_calls.classDevices(&kPortsClass, NULL, NULL, DIGCF_PRESENT), ports, capacity, &count);
    AddInterfaceDevices(g_calls.classDevices(&kComPortInterface, NULL, NULL, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE),
                        ports, capacity, &count);
    return count;
}
