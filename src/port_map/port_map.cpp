#include "port_map.h"

#include "../device/com_number.h"
#include "../device/device_errors.h"
#include "../device/refusal_memo.h"
#include "../diag/setting_notice.h"
#include "../settings/settings_keys.h"
#include "../settings/settings_reader.h"
#include "../text/bounded_text.h"
#include "map_entry.h"

#include <string.h>

namespace {

void Refuse(const char *key, const MapEntryJudgement &judgement, const SettingFound &found) {
    char problem[256];
    BoundedText what = TextIn(problem, sizeof problem);
    TextAppend(&what, judgement.refusal != NULL ? judgement.refusal : "is longer than this open takes");
    if (judgement.reason.text[0] != '\0') {
        TextAppend(&what, ": ");
        TextAppend(&what, judgement.reason.text);
    }
    char instead[128];
    BoundedText text = TextIn(instead, sizeof instead);
    AppendOpenRefused(&text, key, kErrorBadPathname);
    NoteSetting(kPortsSection, key, found, what.data, text.data);
}

} // namespace

bool MappedPortUrl(const char *deviceName, char *url, size_t size) {
    const char *key = DeviceKey(deviceName);
    if (size == 0) return false;
    url[0] = '\0';
    if (PortsKeyNumber(key, strlen(key)) <= 0) return false;
    SettingFound found;
    FindSetting(kPortsSection, key, &found);
    const MapEntryJudgement judgement = JudgeMapEntry(found);
    if (judgement.use == kMapNotNamed) return false;
    const bool whole = found.state == kSettingPresent && found.length < size;
    if (judgement.use == kMapUsed && whole) {
        NoteSetting(kPortsSection, key, found, NULL, NULL);
    } else {
        Refuse(key, judgement, found);
    }
    // A refused entry still names what it held, for the trace, when it is
    // whole: no device opens it. A cut one is never handed on.
    if (whole) memcpy(url, found.value, found.length + 1);
    return true;
}
