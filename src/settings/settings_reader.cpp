#include "settings_reader.h"

#include "../thread/last_error.h"
#include "settings_file.h"

#include <string.h>

namespace {

// Feeds the whole file, as it reads, to sink; false when it is missing or
// cannot be read as text.
bool ReadLines(SettingsLineSink sink, void *context, uint32_t *error) {
    char path[kSettingsPathSize];
    void *file = NULL;
    const SettingsFileOpened opened =
        SettingsFilePath(path, sizeof path) ? SettingsFileOpen(path, &file, error) : kSettingsFileMissing;
    if (opened != kSettingsFileOpen) return false;
    SettingsSplitter splitter;
    SplitterReset(&splitter);
    char chunk[512];
    size_t got = 0;
    bool read = true;
    while ((read = SettingsFileRead(file, chunk, sizeof chunk, &got, error)) && got > 0)
        SplitterFeed(&splitter, chunk, got, sink, context);
    SettingsFileClose(file);
    if (read) SplitterEnd(&splitter, sink, context);
    return read && !splitter.notText;
}

struct SectionVisit {
    const char *section;
    SettingVisitor visit;
    void *context;
    bool inFirstCopy;
    bool seen;
};

void VisitKeyLine(const SettingsLine &line, void *context) {
    SectionVisit *v = static_cast<SectionVisit *>(context);
    if (line.kind == kLineSection || line.kind == kLineBadSection) {
        const bool wanted = line.kind == kLineSection && NameIs(line.name, line.nameLength, v->section);
        v->inFirstCopy = wanted && !v->seen;
        if (wanted) v->seen = true;
        return;
    }
    if (line.kind != kLineKey || !v->inFirstCopy) return;
    char key[kMaxSettingValue + 1];
    char value[kMaxSettingValue + 1];
    const size_t keyLength = line.nameLength < kMaxSettingValue ? line.nameLength : kMaxSettingValue;
    const size_t valueLength = line.valueLength < kMaxSettingValue ? line.valueLength : kMaxSettingValue;
    memcpy(key, line.name, keyLength);
    key[keyLength] = '\0';
    if (line.value != NULL) memcpy(value, line.value, valueLength);
    value[line.value != NULL ? valueLength : 0] = '\0';
    v->visit(key, value, v->context);
}

} // namespace

bool SettingsFileThere(char *path, size_t size) {
    const LastErrorKept kept;
    void *file = NULL;
    uint32_t error = 0;
    if (!SettingsFilePath(path, size)) return false;
    const SettingsFileOpened opened = SettingsFileOpen(path, &file, &error);
    if (opened == kSettingsFileOpen) SettingsFileClose(file);
    return opened != kSettingsFileMissing;
}

void ForEachSetting(const char *section, SettingVisitor visit, void *context) {
    const LastErrorKept kept;
    SectionVisit v = {section, visit, context, false, false};
    uint32_t error = 0;
    ReadLines(VisitKeyLine, &v, &error);
}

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
