#include "fake_adapters.h"

#include <windows.h>

#include <string.h>

namespace {

const char kEnum[] = "System\\CurrentControlSet\\Enum\\";
const char kPortsClass[] = "{4d36e978-e325-11ce-bfc1-08002be10318}";
const char kModemClass[] = "{4d36e96d-e325-11ce-bfc1-08002be10318}";
const char kComPortInterface[] = "{86e0d1e0-8089-11d0-9ce4-08003e301f73}";

// "USB\VID_0403&PID_6001\A12345" as an interface's key names it:
// "##?#USB#VID_0403&PID_6001#A12345#{86e0...}".
std::string InterfaceKey(const std::string &instanceId) {
    std::string hashed = instanceId;
    for (char &c : hashed)
        if (c == '\\') c = '#';
    return std::string("System\\CurrentControlSet\\Control\\DeviceClasses\\") + kComPortInterface + "\\##?#" + hashed +
           "#" + kComPortInterface;
}

bool SetText(HKEY key, const char *name, const std::string &value, DWORD type = REG_SZ) {
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE *>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool SetNumber(HKEY key, const char *name, DWORD value) {
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

bool WithKey(const std::string &path, bool (*fill)(HKEY, const FakeAdapter &), const FakeAdapter &adapter) {
    HKEY key = NULL;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, NULL, 0, KEY_ALL_ACCESS, NULL, &key, NULL) !=
        ERROR_SUCCESS)
        return false;
    const bool filled = fill(key, adapter);
    RegCloseKey(key);
    return filled;
}

std::string PortName(const FakeAdapter &adapter) { return "COM" + std::to_string(adapter.port); }

bool FillDevice(HKEY key, const FakeAdapter &adapter) {
    // A multi-string of the one id, ended, then the list's end.
    std::string ids = adapter.instanceId.substr(0, adapter.instanceId.rfind('\\'));
    ids.push_back('\0');
    const bool filled = SetText(key, "ClassGUID", adapter.modem ? kModemClass : kPortsClass) &&
                        SetText(key, "Class", adapter.modem ? "Modem" : "Ports") &&
                        RegSetValueExA(key, "HardwareID", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE *>(ids.data()),
                                       static_cast<DWORD>(ids.size() + 1)) == ERROR_SUCCESS &&
                        SetText(key, "FriendlyName", "USB Serial Port (" + PortName(adapter) + ")");
    return filled && (adapter.location.empty() || SetText(key, "LocationInformation", adapter.location));
}

bool FillParameters(HKEY key, const FakeAdapter &adapter) { return SetText(key, "PortName", PortName(adapter)); }

bool FillInterface(HKEY key, const FakeAdapter &adapter) { return SetText(key, "DeviceInstance", adapter.instanceId); }

bool FillLink(HKEY key, const FakeAdapter &) { return SetNumber(key, "Linked", 1); }

} // namespace

bool PlugAdapter(const FakeAdapter &adapter) {
    const std::string device = kEnum + adapter.instanceId;
    const std::string link = InterfaceKey(adapter.instanceId);
    return WithKey(device, FillDevice, adapter) && WithKey(device + "\\Device Parameters", FillParameters, adapter) &&
           WithKey(link, FillInterface, adapter) && WithKey(link + "\\#\\Control", FillLink, adapter);
}

bool UnplugAdapter(const FakeAdapter &adapter) {
    const LONG device = RegDeleteTreeA(HKEY_LOCAL_MACHINE, (kEnum + adapter.instanceId).c_str());
    const LONG link = RegDeleteTreeA(HKEY_LOCAL_MACHINE, InterfaceKey(adapter.instanceId).c_str());
    return device == ERROR_SUCCESS && link == ERROR_SUCCESS;
}

bool UnlinkAdapter(const FakeAdapter &adapter) {
    HKEY key = NULL;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (InterfaceKey(adapter.instanceId) + "\\#\\Control").c_str(), 0, KEY_SET_VALUE,
                      &key) != ERROR_SUCCESS)
        return false;
    const bool written = SetNumber(key, "Linked", 0);
    RegCloseKey(key);
    return written;
}

PluggedAdapters::~PluggedAdapters() {
    for (const FakeAdapter &adapter : plugged_) UnplugAdapter(adapter);
}

bool PluggedAdapters::Plug(const FakeAdapter &adapter) {
    plugged_.push_back(adapter);
    return PlugAdapter(adapter);
}

bool PluggedAdapters::Replug(const FakeAdapter &adapter, int port) {
    FakeAdapter moved = adapter;
    moved.port = port;
    for (FakeAdapter &plugged : plugged_)
        if (plugged.instanceId == adapter.instanceId) plugged = moved;
    return PlugAdapter(moved);
}
