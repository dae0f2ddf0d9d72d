#include "settings_keys.h"

#include "../device/com_number.h"
#include "../text/c_string.h"

#include <string.h>

const char kTraceSection[] = "Trace";
const char kOutputKey[] = "Output";
const char kLimitKey[] = "Limit";
const char kDialogsSection[] = "Dialogs";
const char kShowKey[] = "Show";
const char kPortsSection[] = "Ports";

namespace {

bool IsOneOf(const char *value, size_t length, const char *const *words, size_t count) {
    for (size_t i = 0; i < count; ++i)
        if (NameIs(value, length, words[i])) return true;
    return false;
}

char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

} // namespace

bool SettingsPathBeside(const char *modulePath, char *path, size_t size) {
    const char *slash = strrchr(modulePath, '\\');
    const char *forward = strrchr(modulePath, '/');
    if (forward != NULL && (slash == NULL || forward > slash)) slash = forward;
    const size_t folder = slash != NULL ? static_cast<size_t>(slash + 1 - modulePath) : 0;
    if (folder + sizeof kSettingsFileName > size) return false;
    MoveBytesDown(path, modulePath, folder);
    memcpy(path + folder, kSettingsFileName, sizeof kSettingsFileName);
    return true;
}

bool IsKnownSection(const char *name, size_t length) {
    return NameIs(name, length, kTraceSection) || NameIs(name, length, kDialogsSection) ||
           NameIs(name, length, kPortsSection);
}

bool IsKnownKey(const char *section, const char *name, size_t length) {
    const size_t sectionLength = strlen(section);
    if (NameIs(section, sectionLength, kTraceSection))
        return NameIs(name, length, kOutputKey) || NameIs(name, length, kLimitKey);
    if (NameIs(section, sectionLength, kDialogsSection)) return NameIs(name, length, kShowKey);
    if (NameIs(section, sectionLength, kPortsSection)) return PortsKeyNumber(name, length) > 0;
    return false;
}

int32_t PortsKeyNumber(const char *name, size_t length) { return ComNumber(name, length); }

ShowVerdict JudgeShow(const SettingFound &found) {
    static const char *const kYes[] = {"yes", "on", "true", "1"};
    static const char *const kNo[] = {"no", "off", "false", "0"};
    if (found.source != kSettingsRead || found.state == kSettingAbsent) return kShowDefault;
    if (found.state == kSettingPresent && IsOneOf(found.value, found.length, kYes, 4)) return kShowYes;
    if (found.state == kSettingPresent && IsOneOf(found.value, found.length, kNo, 4)) return kShowNo;
    return kShowUnclear;
}

bool DialogsShownBy(ShowVerdict verdict) { return verdict == kShowDefault || verdict == kShowYes; }

bool ParseTraceLimit(const char *text, uint64_t *limit) {
    uint64_t value = 0;
    const char *p = text;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + static_cast<uint64_t>(*p - '0');
        if (value > kMaxTraceLimit) return false;
    }
    if (p == text || value == 0) return false;
    const char unit = Upper(*p);
    const int shift = unit == 'K' ? 10 : unit == 'M' ? 20 : unit == 'G' ? 30 : 0;
    if (shift != 0) ++p;
    if (Upper(*p) == 'B') ++p;
    if (*p != '\0' || value > (kMaxTraceLimit >> shift)) return false;
    *limit = value << shift;
    return true;
}
