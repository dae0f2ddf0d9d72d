#include "usb_entry.h"

#include "../settings/settings_keys.h"
#include "../text/c_string.h"
#include "id_chars.h"

#include <string.h>

const char kUsbScheme[] = "usb://";

namespace {

const char kDevicePrefix[] = "\\\\.\\";

bool NameIs(const char *name, size_t length, const char *word) {
    return strlen(word) == length && StartsWithIgnoringCase(name, word);
}

bool HexWord(const char *text, char *to) {
    for (int i = 0; i < 4; ++i) {
        if (!IsHexDigit(text[i])) return false;
        to[i] = UpperAscii(text[i]);
    }
    to[4] = '\0';
    return true;
}

// The value's bytes, '%xx' decoded, into to; false when a '%' is not
// followed by two hex digits, the value is empty or does not fit.
bool DecodeValue(const char *value, size_t length, char *to, size_t size) {
    size_t out = 0;
    for (size_t i = 0; i < length; ++i) {
        char c = value[i];
        if (c == '%') {
            if (i + 2 >= length || !IsHexDigit(value[i + 1]) || !IsHexDigit(value[i + 2])) return false;
            c = static_cast<char>(HexValue(value[i + 1]) * 16 + HexValue(value[i + 2]));
            i += 2;
        }
        if (c == '\0' || out + 1 >= size) return false;
        to[out++] = c;
    }
    to[out] = '\0';
    return out > 0;
}

bool ReadInterface(const char *value, size_t length, int32_t *number) {
    if (length == 0 || length > 3 || (value[0] == '0' && length > 1)) return false;
    int32_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (value[i] < '0' || value[i] > '9') return false;
        n = n * 10 + (value[i] - '0');
    }
    if (n > 255) return false;
    *number = n;
    return true;
}

bool Refuse(const char **reason, const char *why) {
    if (reason != NULL) *reason = why;
    return false;
}

// serial=, location=, interface=, each at most once, names in any case.
bool ReadOptions(const char *query, UsbEntry *entry, const char **reason) {
    bool givenSerial = false, givenLocation = false, givenInterface = false;
    const char *option = query;
    while (*option != '\0') {
        const char *end = strchr(option, '&');
        if (end == NULL) end = option + strlen(option);
        const char *equals = static_cast<const char *>(memchr(option, '=', static_cast<size_t>(end - option)));
        if (equals == NULL) return Refuse(reason, "an option without '=' (serial, location and interface are known)");
        const size_t nameLength = static_cast<size_t>(equals - option);
        const char *value = equals + 1;
        const size_t length = static_cast<size_t>(end - value);
        if (NameIs(option, nameLength, "serial")) {
            if (givenSerial) return Refuse(reason, "the option serial given twice");
            givenSerial = true;
            if (!DecodeValue(value, length, entry->serial, sizeof entry->serial))
                return Refuse(reason, "serial is empty, too long, or has a '%' not followed by two hex digits");
        } else if (NameIs(option, nameLength, "location")) {
            if (givenLocation) return Refuse(reason, "the option location given twice");
            givenLocation = true;
            if (!DecodeValue(value, length, entry->location, sizeof entry->location))
                return Refuse(reason, "location is empty, too long, or has a '%' not followed by two hex digits");
        } else if (NameIs(option, nameLength, "interface")) {
            if (givenInterface) return Refuse(reason, "the option interface given twice");
            givenInterface = true;
            if (!ReadInterface(value, length, &entry->interfaceNumber))
                return Refuse(reason, "interface is not a whole number from 0 to 255");
        } else {
            return Refuse(reason, "an unknown option (serial, location and interface are known)");
        }
        option = *end == '&' ? end + 1 : end;
        if (*end == '&' && *option == '\0') return Refuse(reason, "an empty option after '&'");
    }
    return true;
}

} // namespace

bool ParseUsbEntry(const char *text, UsbEntry *entry, const char **reason) {
    memset(entry, 0, sizeof *entry);
    entry->interfaceNumber = kWholeDevice;
    if (!StartsWithIgnoringCase(text, kUsbScheme)) return Refuse(reason, "not usb://");
    const char *ids = text + strlen(kUsbScheme);
    if (!HexWord(ids, entry->vendor) || ids[4] != ':' || !HexWord(ids + 5, entry->product))
        return Refuse(reason, "usb:// takes VID:PID, four hex digits each, as usb://0403:6001");
    const char *rest = ids + 9;
    if (*rest == '\0') return true;
    if (*rest != '?') return Refuse(reason, "usb:// takes VID:PID, four hex digits each, as usb://0403:6001");
    if (rest[1] == '\0') return Refuse(reason, "nothing after '?'");
    return ReadOptions(rest + 1, entry, reason);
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

bool ParseRenumberEntry(const char *text, int32_t *number, const char **reason) {
    const char *name = strncmp(text, kDevicePrefix, strlen(kDevicePrefix)) == 0 ? text + strlen(kDevicePrefix) : text;
    *number = PortsKeyNumber(name, strlen(name));
    if (*number > 0) return true;
    return Refuse(reason, "COMm takes a number from 1, without leading zeros, as COM9 or \\\\.\\COM9");
}
