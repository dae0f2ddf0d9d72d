#include "ports_class.h"

#include "com_names.h"

#include <windows.h>

#include <cfgmgr32.h>
#include <setupapi.h>

namespace {

// The class of serial and parallel ports, {4d36e978-e325-11ce-bfc1-08002be10318}.
const GUID kPortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

std::string TextProperty(HDEVINFO devices, SP_DEVINFO_DATA *device, DWORD property) {
    // A multi-string's first string ends at the first zero as well.
    char text[1024] = "";
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyA(devices, device, property, &type, reinterpret_cast<BYTE *>(text),
                                           sizeof text - 2, NULL))
        return "";
    return type == REG_SZ || type == REG_MULTI_SZ ? std::string(text) : "";
}

std::string PortNameOf(HDEVINFO devices, SP_DEVINFO_DATA *device) {
    HKEY key = SetupDiOpenDevRegKey(devices, device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
    if (key == INVALID_HANDLE_VALUE) return "";
    char name[64] = "";
    DWORD length = sizeof name - 1, type = 0;
    const LONG result = RegQueryValueExA(key, "PortName", NULL, &type, reinterpret_cast<BYTE *>(name), &length);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ) return "";
    name[length < sizeof name ? length : sizeof name - 1] = '\0';
    return name;
}

std::string ParentInstanceId(DEVINST device) {
    DEVINST parent = 0;
    char id[MAX_DEVICE_ID_LEN + 1] = "";
    if (CM_Get_Parent(&parent, device, 0) != CR_SUCCESS) return "";
    if (CM_Get_Device_IDA(parent, id, sizeof id, 0) != CR_SUCCESS) return "";
    return id;
}

} // namespace

std::map<int, PortsClassEntry> PortsClassDevices() {
    std::map<int, PortsClassEntry> found;
    HDEVINFO devices = SetupDiGetClassDevsA(&kPortsClass, NULL, NULL, DIGCF_PRESENT);
    if (devices == INVALID_HANDLE_VALUE) return found;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(devices, index, &device); ++index) {
        const int number = ComNumberOf(PortNameOf(devices, &device));
        if (number == 0) continue;
        PortsClassEntry entry;
        entry.friendlyName = TextProperty(devices, &device, SPDRP_FRIENDLYNAME);
        entry.hardwareId = TextProperty(devices, &device, SPDRP_HARDWAREID);
        char id[MAX_DEVICE_ID_LEN + 1] = "";
        if (SetupDiGetDeviceInstanceIdA(devices, &device, id, sizeof id, NULL)) entry.instanceId = id;
        entry.usb = UsbIdentityOf(entry.instanceId, ParentInstanceId(device.DevInst));
        found[number] = entry;
    }
    SetupDiDestroyDeviceInfoList(devices);
    return found;
}
