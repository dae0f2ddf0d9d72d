#include "usb_entry.h"

#include "../settings/settings_keys.h"
#include "../text/c_string.h"
#include "id_chars.h"

#include <string.h>

const char kUsbScheme[] = "usb://";

namespace {

const char kDevicePrefix[] = "\\\\.\\";

bool HexWord(const char *text, char *to) {
    for (int i = 0; i < 4; ++i) {
        if (!IsHexDigit(text[i])) return false;
        to[i] = UpperAscii(text[i]);
    }
    to[4] = '\0';
    return true;
}

// Of the form usb://VID:PID?...; text options are percent-decoded.
const EntryOption kOptions[] = {
    {"serial", kOptionText, 1, kDeviceIdSize - 1, 0, NULL, NULL},
    {"location", kOptionText, 1, kLocationSize - 1, 0, NULL, NULL},
    {"interface", kOptionNumber, 0, 255, 0, NULL, NULL},
};
enum { kSerialOption, kLocationOption, kInterfaceOption };

} // namespace

const EntryOptions kUsbOptions = OptionTable(kOptions);

bool ParseUsbEntry(const char *text, UsbEntry *entry, EntryReason *reason) {
    memset(entry, 0, sizeof *entry);
    entry->interfaceNumber = kWholeDevice;
    if (!StartsWithIgnoringCase(text, kUsbScheme)) return RefuseEntry(reason, "no usb:// at its start");
    const char *ids = text + strlen(kUsbScheme);
    const char *rest = ids + strcspn(ids, "?");
    if (rest - ids != 9 || !HexWord(ids, entry->vendor) || ids[4] != ':' || !HexWord(ids + 5, entry->product))
        return RefuseEntry(reason, "usb:// takes VID:PID, four hex digits each, as usb://0403:6001");
    EntryOptionValues values;
    if (!ReadEntryOptions(*rest == '?' ? rest + 1 : NULL, kUsbOptions, &values, reason)) return false;
    if (values.given[kSerialOption]) DecodeOptionText(values, kSerialOption, entry->serial, sizeof entry->serial);
    if (values.given[kLocationOption])
        DecodeOptionText(values, kLocationOption, entry->location, sizeof entry->location);
    if (values.given[kInterfaceOption]) entry->interfaceNumber = static_cast<int32_t>(values.value[kInterfaceOption]);
    return true;
}

bool UsbEntryMatches(const UsbEntry &entry, const UsbIdentity &port) {
    if (port.portNumber <= 0 || strcmp(entry.vendor, port.vendor) != 0 || strcmp(entry.product, port.product) != 0)
        return false;
    if (entry.serial[0] != '\0' && !EqualsIgnoringCase(entry.serial, port.serial)) return false;
    if (entry.location[0] != '\0' && !EqualsIgnoringCase(entry.location, port.location)) return false;
    return entry.interfaceNumber == kWholeDevice || entry.interfaceNumber == port.interfaceNumber;
}

bool IsRenumberEntry(const char *text) {
    return StartsWithIgnoringCase(text, "COM") || strncmp(text, kDevicePrefix, strlen(kDevicePrefix)) == 0;
}

bool ParseRenumberEntry(const char *text, int32_t *number, EntryReason *reason) {
    const char *name = strncmp(text, kDevicePrefix, strlen(kDevicePrefix)) == 0 ? text + strlen(kDevicePrefix) : text;
    *number = PortsKeyNumber(name, strlen(name));
    if (*number > 0) return true;
    return RefuseEntry(reason, "COMm takes a number from 1, without leading zeros, as COM9 or \\\\.\\COM9");
}
