// A settings file as the library reads it, held whole for the checker:
// the bytes, and the library's own parser over them, so that every line
// can be named with what the library makes of it.
#ifndef PORTCHECK_SETTINGS_VIEW_H
#define PORTCHECK_SETTINGS_VIEW_H

#include "settings/settings_parser.h"

#include <windows.h>

#include <string>
#include <vector>

// One line as the parser classed it, kept beyond the parser's own buffer.
struct ViewLine {
    uint32_t number = 0;
    SettingsLineKind kind = kLineBlank;
    std::string name;
    std::string value;
    bool hasEquals = false;
    bool tooLong = false;
};

struct SettingsView {
    std::string path;
    bool exists = false;
    DWORD error = 0; // the open or read failed with it
    bool notText = false;
    // How it reads: UTF-8 by its mark or by its bytes, else ANSI; the
    // lines' names and values are UTF-8 either way, as the library takes them.
    bool marked = false;
    bool pastAscii = false;
    bool utf8 = false;
    std::string text;
    std::vector<ViewLine> lines;

    // Read the way the library reads it: nothing is believed of a file that
    // is there and cannot be read, or is no text.
    bool readable() const { return exists && error == 0 && !notText; }
};

// Asks whether the file is there before it opens it, as the library does.
SettingsView ReadSettingsView(const std::string &path);

// The key as the library would find it in this file.
SettingFound FindInView(const SettingsView &view, const char *section, const char *key);

#endif
