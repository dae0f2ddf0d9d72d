#include "settings_file_fake.h"
#include "settings_file.h"

#include "../text/c_string.h"

#include <string.h>
#include <strings.h>

const char kSettingsFileName[] = "Sevrinport.ini";

namespace {

struct FakeSetting {
    char section[64];
    char key[64];
    char value[256];
    bool used;
};

FakeSetting g_settings[kMaxFakeSettings];

FakeSetting *Find(const char *section, const char *key) {
    for (FakeSetting &s : g_settings) {
        if (s.used && strcasecmp(s.section, section) == 0 && strcasecmp(s.key, key) == 0) return &s;
    }
    return NULL;
}

} // namespace

void FakeSettingSet(const char *section, const char *key, const char *value) {
    FakeSetting *s = Find(section, key);
    if (value == NULL) {
        if (s != NULL) s->used = false;
        return;
    }
    for (int i = 0; s == NULL && i < kMaxFakeSettings; ++i) {
        if (!g_settings[i].used) s = &g_settings[i];
    }
    if (s == NULL) return;
    CopyBounded(s->section, section, sizeof s->section);
    CopyBounded(s->key, key, sizeof s->key);
    CopyBounded(s->value, value, sizeof s->value);
    s->used = true;
}

void FakeSettingsClear() { memset(g_settings, 0, sizeof g_settings); }

size_t ReadSetting(const char *section, const char *key, char *value, size_t size) {
    if (size == 0) return 0;
    const FakeSetting *s = Find(section, key);
    CopyBounded(value, s != NULL ? s->value : "", size);
    return strlen(value);
}
