// The layouts real drivers give a serial port's device instance id
// ("ENUMERATOR\DEVICE\INSTANCE"), and where each keeps who the adapter is:
//
// | layout | instance id | serial number | interface | location | source |
// |---|---|---|---|---|---|
// | USB, one serial function (CDC, CP210x, vendor drivers) | `USB\VID_2341&PID_0043\8553130363` | the instance part |
// none | its own | Microsoft, "Standard USB Identifiers" and "Instance IDs" | | USB, no serial number (CH340, many
// Prolific) | `USB\VID_1A86&PID_7523\5&2C3E1A9&0&2` | none: the platform makes the part up, with `&` in it | none | its
// own | Microsoft, "Instance IDs" (a device without a unique serial gets one its parent generates) | | USB composite
// device, one interface | `USB\VID_2341&PID_8036&MI_00\6&1F2E3D4C&0&0000` | the parent's instance part | `MI_xx`, hex |
// the parent's | Microsoft, "Identifiers Generated for USB Composite Devices"; "USB Generic Parent Driver" | | FTDI's
// own bus | `FTDIBUS\VID_0403+PID_6001+A12345A\0000` | between `PID_xxxx+` and the channel letter | the channel letter,
// A is 0 | the parent's | FTDI, AN_107 "Advanced Driver Options" (the FTDIBUS keys, one per channel, letter after the
// serial) |
//
// The location is the platform's location information
// (SPDRP_LOCATION_INFORMATION, "Port_#0002.Hub_#0001"), of the USB device
// itself: the parent for FTDI's bus and a composite device's interface.
#include "usb_identity.h"

#include "../settings/settings_keys.h"
#include "../text/c_string.h"
#include "id_chars.h"

#include <string.h>

namespace {

// The tag ("VID_") in text before `end`, case ignored; NULL when absent.
const char *FindTag(const char *text, const char *end, const char *tag) {
    const size_t length = strlen(tag);
    for (const char *at = text; at + length <= end; ++at)
        if (StartsWithIgnoringCase(at, tag)) return at;
    return NULL;
}

// The `digits` hex digits after tag, upper case, into to; false when not all there.
bool HexAfter(const char *text, const char *end, const char *tag, size_t digits, char *to) {
    const char *at = FindTag(text, end, tag);
    if (at == NULL) return false;
    at += strlen(tag);
    if (at + digits > end) return false;
    for (size_t i = 0; i < digits; ++i) {
        if (!IsHexDigit(at[i])) return false;
        to[i] = UpperAscii(at[i]);
    }
    to[digits] = '\0';
    return true;
}

// The instance part of "ENUMERATOR\DEVICE\INSTANCE", or NULL; device is
// where the device part starts.
const char *InstancePart(const char *id, const char **device) {
    const char *first = strchr(id, '\\');
    if (first == NULL) return NULL;
    const char *second = strchr(first + 1, '\\');
    if (second == NULL) return NULL;
    *device = first + 1;
    return second + 1;
}

// The platform makes up an instance part with '&' in it for a device that
// reports no serial number.
bool IsSerialNumber(const char *part, size_t length) {
    if (length == 0) return false;
    for (size_t i = 0; i < length; ++i)
        if (part[i] == '&' || part[i] == '\\') return false;
    return true;
}

void CopyPart(char *to, size_t size, const char *from, size_t length) {
    if (length >= size) length = size - 1;
    memcpy(to, from, length);
    to[length] = '\0';
}

void ReadUsbLayout(const PresentPort &port, const char *device, const char *instance, UsbIdentity *identity) {
    const char *deviceEnd = instance - 1;
    char function[3];
    if (!HexAfter(device, deviceEnd, "MI_", 2, function)) {
        if (IsSerialNumber(instance, strlen(instance)))
            CopyPart(identity->serial, sizeof identity->serial, instance, strlen(instance));
        CopyBounded(identity->location, port.location, sizeof identity->location);
        return;
    }
    // One interface of a composite device: the device, the parent, is who.
    identity->interfaceNumber = HexValue(function[0]) * 16 + HexValue(function[1]);
    const char *parentDevice = NULL;
    const char *parentInstance = InstancePart(port.parentId, &parentDevice);
    if (StartsWithIgnoringCase(port.parentId, "USB\\") && parentInstance != NULL &&
        IsSerialNumber(parentInstance, strlen(parentInstance)))
        CopyPart(identity->serial, sizeof identity->serial, parentInstance, strlen(parentInstance));
    CopyBounded(identity->location, port.parentLocation[0] != '\0' ? port.parentLocation : port.location,
                sizeof identity->location);
}

void ReadFtdiLayout(const PresentPort &port, const char *device, const char *instance, UsbIdentity *identity) {
    const char *deviceEnd = instance - 1;
    // VID_0403+PID_6001+A12345A: the serial, then the channel's letter.
    const char *plus = strchr(FindTag(device, deviceEnd, "PID_"), '+');
    if (plus != NULL && plus < deviceEnd) {
        const char *serial = plus + 1;
        const size_t length = static_cast<size_t>(deviceEnd - serial);
        const char channel = length >= 2 ? UpperAscii(serial[length - 1]) : '\0';
        if (IsSerialNumber(serial, length) && channel >= 'A' && channel <= 'Z') {
            CopyPart(identity->serial, sizeof identity->serial, serial, length - 1);
            identity->interfaceNumber = channel - 'A';
        }
    }
    CopyBounded(identity->location, port.parentLocation[0] != '\0' ? port.parentLocation : port.location,
                sizeof identity->location);
}

// The layouts by their enumerator, the id's first part.
struct Layout {
    const char *enumerator;
    void (*read)(const PresentPort &port, const char *device, const char *instance, UsbIdentity *identity);
};
const Layout kLayouts[] = {
    {"USB\\", ReadUsbLayout},
    {"FTDIBUS\\", ReadFtdiLayout},
};

} // namespace

void ReadUsbIdentity(const PresentPort &port, UsbIdentity *identity) {
    memset(identity, 0, sizeof *identity);
    identity->interfaceNumber = kWholeDevice;
    identity->portNumber = PortsKeyNumber(port.portName, strlen(port.portName));
    const char *device = NULL;
    const char *instance = InstancePart(port.instanceId, &device);
    if (instance == NULL) return;
    const char *deviceEnd = instance - 1;
    for (const Layout &layout : kLayouts) {
        if (!StartsWithIgnoringCase(port.instanceId, layout.enumerator)) continue;
        // Every layout names vendor and product alike: "VID_0403", "PID_6001".
        if (!HexAfter(device, deviceEnd, "VID_", 4, identity->vendor) ||
            !HexAfter(device, deviceEnd, "PID_", 4, identity->product)) {
            identity->vendor[0] = identity->product[0] = '\0';
            return;
        }
        layout.read(port, device, instance, identity);
    }
}
