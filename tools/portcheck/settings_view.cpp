#include "settings_view.h"

#include "files/wide_path.h"
#include "utf8_text.h"

namespace {

void KeepLine(const SettingsLine &line, void *lines) {
    ViewLine kept;
    kept.number = line.number;
    kept.kind = line.kind;
    kept.name.assign(line.name != NULL ? line.name : "", line.nameLength);
    kept.value.assign(line.value != NULL ? line.value : "", line.valueLength);
    kept.hasEquals = line.hasEquals;
    kept.tooLong = line.tooLong;
    static_cast<std::vector<ViewLine> *>(lines)->push_back(kept);
}

} // namespace

SettingsView ReadSettingsView(const std::string &path) {
    SettingsView view;
    view.path = path;
    if (path.empty() || GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) return view;
    view.exists = true;
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE) {
        view.error = GetLastError();
        return view;
    }
    char chunk[4096];
    DWORD got = 0;
    BOOL read = FALSE;
    while ((read = ReadFile(file, chunk, sizeof chunk, &got, NULL)) && got > 0) view.text.append(chunk, got);
    if (!read) view.error = GetLastError();
    CloseHandle(file);
    if (view.error != 0) return view;

    SettingsSplitter splitter;
    SplitterReset(&splitter);
    SplitterFeed(&splitter, view.text.data(), view.text.size(), KeepLine, &view.lines);
    SplitterEnd(&splitter, KeepLine, &view.lines);
    view.notText = splitter.notText;
    view.marked = splitter.marked;
    view.pastAscii = splitter.scan.pastAscii;
    view.utf8 = SplitterReadUtf8(splitter);
    if (view.notText) view.lines.clear();
    if (!view.utf8) {
        for (ViewLine &line : view.lines) {
            line.name = AsUtf8(line.name);
            line.value = AsUtf8(line.value);
        }
    }
    return view;
}

SettingFound FindInView(const SettingsView &view, const char *section, const char *key) {
    SettingFound found;
    LookupInText(view.text.data(), view.text.size(), section, key, &found);
    ValueAsUtf8(&found, Utf8FromAnsi);
    if (!view.exists) {
        found = SettingFound();
        found.source = kSettingsNoFile;
    } else if (!view.readable()) {
        found = SettingFound();
        found.source = kSettingsUnreadable;
        found.error = view.error;
    }
    return found;
}
