#include "usb_identity.h"

#include <ctype.h>

namespace {

std::string Upper(const std::string &text) {
    std::string out;
    for (char c : text) out += static_cast<char>(toupper(static_cast<unsigned char>(c)));
    return out;
}

// The four hex digits after `tag` ("VID_"), or "".
std::string HexAfter(const std::string &id, const char *tag) {
    const size_t at = Upper(id).find(tag);
    if (at == std::string::npos) return "";
    const std::string digits = id.substr(at + 4, 4);
    if (digits.size() != 4) return "";
    for (char c : digits)
        if (!isxdigit(static_cast<unsigned char>(c))) return "";
    return Upper(digits);
}

// The third part of "ENUMERATOR\DEVICE\INSTANCE".
std::string InstancePart(const std::string &id) {
    const size_t first = id.find('\\');
    const size_t second = first == std::string::npos ? first : id.find('\\', first + 1);
    return second == std::string::npos ? "" : id.substr(second + 1);
}

// The platform makes up an instance part with '&' in it for a device that
// reports no serial number; a real one is letters and digits.
bool IsSerialNumber(const std::string &part) {
    if (part.empty()) return false;
    for (char c : part)
        if (!isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
    return true;
}

} // namespace

UsbIdentity UsbIdentityOf(const std::string &instanceId, const std::string &parentInstanceId) {
    UsbIdentity usb;
    const std::string upper = Upper(instanceId);
    if (upper.compare(0, 8, "FTDIBUS\\") == 0) {
        usb.vendor = HexAfter(instanceId, "VID_");
        usb.product = HexAfter(instanceId, "PID_");
        // FTDIBUS\VID_0403+PID_6001+SERIAL\0000: FTDI's driver names the
        // channel by a letter after the serial number, and keeps it there.
        const size_t plus = instanceId.find('+', upper.find("PID_"));
        const size_t slash = instanceId.find('\\', 8);
        if (plus != std::string::npos && slash != std::string::npos && plus < slash)
            usb.serial = instanceId.substr(plus + 1, slash - plus - 1);
        return usb;
    }
    if (upper.compare(0, 4, "USB\\") != 0) return usb;
    usb.vendor = HexAfter(instanceId, "VID_");
    usb.product = HexAfter(instanceId, "PID_");
    const std::string own = InstancePart(instanceId);
    if (IsSerialNumber(own)) {
        usb.serial = own;
    } else if (Upper(parentInstanceId).compare(0, 4, "USB\\") == 0) {
        const std::string parent = InstancePart(parentInstanceId);
        if (IsSerialNumber(parent)) usb.serial = parent;
    }
    return usb;
}
