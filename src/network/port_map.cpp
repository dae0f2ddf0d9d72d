#include "port_map.h"

#include "../settings/settings_file.h"

#include <string.h>

const char kPortMapSection[] = "Ports";

bool MappedPortUrl(const char *deviceName, char *url, size_t size) {
    const char *slash = strrchr(deviceName, '\\');
    const char *key = slash != NULL ? slash + 1 : deviceName;
    if (size == 0) return false;
    url[0] = '\0';
    return ReadSetting(kPortMapSection, key, url, size) > 0;
}
