#include "device_names.h"

#include "com_names.h"

#include <windows.h>

#include <string.h>

#include <vector>

namespace {

// The first target of one DOS device name, "" when it has none.
std::string DosTarget(const std::string &name) {
    char target[1024] = "";
    if (QueryDosDeviceA(name.c_str(), target, sizeof target) == 0) return "";
    return target;
}

} // namespace

std::map<int, std::string> DosComDevices() {
    std::map<int, std::string> found;
    // The list of every name has no size to ask for: grow until it fits.
    std::vector<char> names(64 * 1024);
    DWORD length = 0;
    while ((length = QueryDosDeviceA(NULL, names.data(), static_cast<DWORD>(names.size()))) == 0 &&
           GetLastError() == ERROR_INSUFFICIENT_BUFFER && names.size() < 64 * 1024 * 1024)
        names.resize(names.size() * 2);
    for (DWORD at = 0; at < length && names[at] != '\0'; at += static_cast<DWORD>(strlen(&names[at])) + 1) {
        const std::string name = &names[at];
        const int number = ComNumberOf(name);
        if (number > 0) found[number] = DosTarget(name);
    }
    return found;
}

std::map<int, std::string> SerialCommDevices() {
    std::map<int, std::string> found;
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return found;
    for (DWORD index = 0;; ++index) {
        char device[512], port[64];
        DWORD deviceLength = sizeof device, portLength = sizeof port - 1, type = 0;
        const LONG result =
            RegEnumValueA(key, index, device, &deviceLength, NULL, &type, reinterpret_cast<BYTE *>(port), &portLength);
        if (result == ERROR_NO_MORE_ITEMS) break;
        if (result != ERROR_SUCCESS || type != REG_SZ) continue; // too long for a port name, or not one
        port[portLength] = '\0';
        const int number = ComNumberOf(port);
        if (number > 0) found[number] = device;
    }
    RegCloseKey(key);
    return found;
}
