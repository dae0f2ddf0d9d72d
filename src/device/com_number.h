// The one reading of a COM number, for the port map's keys and for the
// device the port logic opens alike: "COMn", any case, n from 1 without a
// leading zero, as the library spells the device it opens. Up to nine
// digits keeps the number within an int32_t.
#ifndef SEVRINPORT_DEVICE_COM_NUMBER_H
#define SEVRINPORT_DEVICE_COM_NUMBER_H

#include <stddef.h>
#include <stdint.h>
#include <string.h>

// The n of "COMn" in the length bytes at name; 0 for anything else.
inline int32_t ComNumber(const char *name, size_t length) {
    if (length < 4 || length > 12 || (name[0] | 0x20) != 'c' || (name[1] | 0x20) != 'o' || (name[2] | 0x20) != 'm' ||
        name[3] == '0')
        return 0;
    int32_t number = 0;
    for (size_t i = 3; i < length; ++i) {
        if (name[i] < '0' || name[i] > '9') return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

// What follows the last backslash of a device name the port logic opens
// ("\\.\COM7": "COM7"): the port map's key for it.
inline const char *DeviceKey(const char *deviceName) {
    const char *slash = strrchr(deviceName, '\\');
    return slash != NULL ? slash + 1 : deviceName;
}

// The COM number of a device name the port logic opens ("\\.\COM7": 7);
// 0 for any other name.
inline int32_t DeviceComNumber(const char *deviceName) {
    const char *key = DeviceKey(deviceName);
    return ComNumber(key, strlen(key));
}

#endif
