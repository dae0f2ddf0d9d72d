#include "settings_reader.h"

#include "../thread/last_error.h"
#include "settings_file.h"

#include <string.h>

namespace {

// Feeds the whole file, as it reads, to sink; false when it is missing or
// cannot be read as text. *utf8 says how it read.
bool ReadLines(SettingsLineSink sink, void *context, bool *utf8, uint32_t *error) {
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
    *utf8 = SplitterReadUtf8(splitter);
    return read && !splitter.notText;
}

void NoLine(const SettingsLine &line, void *context) {
    (void)line;
    (void)context;
}

// A name or value of the file as UTF-8 into text (kMaxSettingValue + 1
// bytes), cut to what the library shows.
void Shown(const char *bytes, size_t length, bool ansi, char *text) {
    if (length > kMaxSettingValue) length = kMaxSettingValue;
    size_t written = 0;
    if (ansi && SettingsTextAsUtf8(bytes, length, text, kMaxSettingValue + 1, &written)) return;
    if (length > 0) memcpy(text, bytes, length);
    text[length] = '\0';
}

struct SectionVisit {
    const char *section;
    SettingVisitor visit;
    void *context;
    bool ansi;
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
    Shown(line.name, line.nameLength, v->ansi, key);
    Shown(line.value, line.value != NULL ? line.valueLength : 0, v->ansi, value);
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
    // Once to learn how the file reads, then to hand its keys on.
    bool utf8 = true;
    uint32_t error = 0;
    if (!ReadLines(NoLine, NULL, &utf8, &error)) return;
    SectionVisit v = {section, visit, context, !utf8, false, false};
    ReadLines(VisitKeyLine, &v, &utf8, &error);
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
        return;
    }
    found->ansi = !SplitterReadUtf8(splitter);
    ValueAsUtf8(found, SettingsTextAsUtf8);
}
