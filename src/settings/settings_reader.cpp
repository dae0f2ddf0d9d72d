#include "settings_reader.h"

#include "../thread/last_error.h"
#include "settings_file.h"

#include <string.h>

void FindSetting(const char *section, const char *key, SettingFound *found) {
    const LastErrorKept kept;
    SettingLookup lookup;
    LookupStart(&lookup, section, key, found);
    char path[kSettingsPathSize];
    void *file = NULL;
    uint32_t error = 0;
    const SettingsFileOpened opened =
        SettingsFilePath(path, sizeof path) ? SettingsFileOpen(path, &file, &error) : kSettingsFileMissing;
    if (opened != kSettingsFileOpen) {
        memset(found, 0, sizeof *found);
        found->source = opened == kSettingsFileMissing ? kSettingsNoFile : kSettingsUnreadable;
        found->error = error;
        return;
    }
    SettingsSplitter splitter;
    SplitterReset(&splitter);
    char chunk[512];
    size_t got = 0;
    bool read = true;
    while ((read = SettingsFileRead(file, chunk, sizeof chunk, &got, &error)) && got > 0)
        SplitterFeed(&splitter, chunk, got, LookupLine, &lookup);
    SettingsFileClose(file);
    if (read) SplitterEnd(&splitter, LookupLine, &lookup);
    if (!read || splitter.notText) {
        memset(found, 0, sizeof *found);
        found->source = kSettingsUnreadable;
        found->error = read ? 0 : error;
    }
}
