#include "settings_file_check.h"

#include "files/kept_files.h"
#include "files/wide_path.h"
#include "map_entry_text.h"
#include "port_map/map_entry.h"
#include "network_ports.h"
#include "platform_text.h"
#include "settings/settings_keys.h"
#include "settings_location.h"
#include "settings_view.h"
#include "utf8_text.h"
#include "text/c_string.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

std::string Quoted(const std::string &value) { return "\"" + value + "\""; }

bool IsWholePath(const std::string &path) {
    return (path.size() > 1 && path[1] == ':') || path.compare(0, 2, "\\\\") == 0;
}

// What a trace at path would write into of the files the library keeps,
// judged as the library judges it at load, with the words that say when
// (a relative path and the log depend on where the application starts);
// "" when none.
std::string KeptFileProblem(const std::string &settingsFile, const std::string &path) {
    const std::string folder = settingsFile.substr(0, settingsFile.find_last_of('\\') + 1);
    const std::string whole = IsWholePath(path) ? path : folder + path;
    char full[kWidePathSize * 3];
    if (!FullPathOf(whole.c_str(), full, sizeof full)) return "";
    const std::string trace(full);
    const std::string old = trace + ".old";
    const std::string library = folder + "Sevrinport.dll";
    const std::string log = folder + "Sevrinport.txt";
    static const char kWhen[] = " (for an application started in the library's folder)";
    const KeptFiles beside = {settingsFile.c_str(), library.c_str(), NULL};
    if (const char *problem = TraceIntoKeptFile(trace.c_str(), old.c_str(), beside))
        return problem + std::string(IsWholePath(path) ? "" : kWhen);
    const KeptFiles logOnly = {NULL, NULL, log.c_str()};
    const char *problem = TraceIntoKeptFile(trace.c_str(), old.c_str(), logOnly);
    return problem != NULL ? problem + std::string(kWhen) : "";
}

struct Finding {
    unsigned line;
    bool refused; // else ignored
    std::string what;
};

class Check {
public:
    explicit Check(const SettingsView &view) : view_(view) {}

    int Run();

private:
    void Row(const std::string &setting, const SettingFound &found, const std::string &does);
    void Refuse(unsigned line, const std::string &what) { findings_.push_back({line, true, what}); }
    void Ignore(unsigned line, const std::string &what) { findings_.push_back({line, false, what}); }
    void EncodingRow();
    void TraceRows();
    void DialogsRow();
    void PortRows();
    void IgnoredLines();
    void KeyLine(const ViewLine &line, const std::string &section, bool sectionRead);

    const SettingsView &view_;
    std::vector<Finding> findings_;
};

void Check::Row(const std::string &setting, const SettingFound &found, const std::string &does) {
    const std::string value = found.state == kSettingAbsent ? "not set"
                                                            : Quoted(std::string(found.value, found.length)) +
                                                                  (found.state == kSettingTooLong ? "..." : "") +
                                                                  " (line " + std::to_string(found.line) + ")";
    printf("  %-16s %s\n  %-16s %s\n", setting.c_str(), value.c_str(), "", does.c_str());
}

void Check::TraceRows() {
    const SettingFound output = FindInView(view_, kTraceSection, kOutputKey);
    const std::string path(output.value, output.length);
    const std::string kept = output.state == kSettingPresent ? KeptFileProblem(AsUtf8(view_.path), path) : "";
    std::string does;
    if (output.state == kSettingAbsent || path.empty()) {
        does = "no trace";
    } else if (output.state == kSettingTooLong) {
        does = "no trace: the value is longer than 511 characters";
        Refuse(output.line, "[Trace] Output is longer than 511 characters: the trace is off");
    } else if (EqualsIgnoringCase(path.c_str(), "debugger")) {
        does = "each trace line goes to the debugger (OutputDebugStringA)";
    } else if (!kept.empty()) {
        does = "no trace: the path " + kept;
        Refuse(output.line, "[Trace] Output=" + Quoted(path) + " " + kept + ": the trace is off");
    } else {
        does = "the trace is appended to " + path +
               (IsWholePath(path) ? "" : ", taken against the application's current directory at load");
    }
    Row("[Trace] Output", output, does + "; read once, when the application loads the library");

    const SettingFound limitKey = FindInView(view_, kTraceSection, kLimitKey);
    const std::string limitText(limitKey.value, limitKey.length);
    uint64_t limit = 0;
    if (limitKey.state == kSettingAbsent) {
        does = "the trace file moves to its .old name past 67108864 bytes, the default";
    } else if (limitKey.state == kSettingPresent && ParseTraceLimit(limitText.c_str(), &limit)) {
        does = "the trace file moves to its .old name past " + std::to_string(limit) + " bytes";
    } else {
        does = "not a size from 1 byte to 1024G: the trace keeps its limit of 67108864 bytes";
        Refuse(limitKey.line, "[Trace] Limit=" + Quoted(limitText) + " is " + does);
    }
    Row("[Trace] Limit", limitKey, does);
}

void Check::DialogsRow() {
    const SettingFound show = FindInView(view_, kDialogsSection, kShowKey);
    const ShowVerdict verdict = JudgeShow(show);
    std::string does = DialogsShownBy(verdict) ? "every dialog shows, and waits for a click"
                                               : "no dialog shows: each is written to the log instead";
    if (verdict == kShowUnclear) {
        does += " (the value is neither yes nor no, so the dialogs are off)";
        Refuse(show.line, "[Dialogs] Show=" + Quoted(std::string(show.value, show.length)) +
                              " is neither yes nor no: the dialogs stay off the screen");
    }
    Row("[Dialogs] Show", show, does);
}

void Check::PortRows() {
    for (const NetworkPort &port : ReadNetworkPorts(view_.path)) {
        if (port.number <= 0) continue; // a key no open looks up: among the ignored lines
        const SettingFound found = FindInView(view_, kPortsSection, port.key.c_str());
        const std::string key = "[Ports] " + PortName(port.number);
        if (port.refusal.empty()) {
            Row(key, found, DescribeMapEntry(port.url));
            continue;
        }
        const std::string refused =
            "OpenComm32 of " + PortName(port.number) + " is refused (error 161), never the machine's own";
        Row(key, found, "the entry " + port.refusal + ": " + refused);
        Refuse(port.line, key + " " + port.refusal + ": " + refused);
    }
}

void Check::KeyLine(const ViewLine &line, const std::string &section, bool sectionRead) {
    const std::string setting = "[" + section + "] " + line.name;
    if (section.empty()) {
        Ignore(line.number, line.name + ": before any section");
        return;
    }
    if (!sectionRead) {
        Ignore(line.number, section.compare(0, 5, "line ") == 0
                                ? line.name + ": under the section " + section
                                : setting + ": under a section the library does not read");
        return;
    }
    if (!IsKnownKey(section.c_str(), line.name.data(), line.name.size())) {
        Ignore(line.number, setting + ": unknown key" +
                                (NameIs(section.data(), section.size(), kPortsSection)
                                     ? " (a COM number from COM1, written without leading zeros)"
                                     : ""));
        return;
    }
    const SettingFound found = FindInView(view_, section.c_str(), line.name.c_str());
    if (found.line == line.number) return; // used; judged with its row
    if (found.line != 0) {
        Ignore(line.number, setting + ": a second copy of the key; line " + std::to_string(found.line) + " is read");
        return;
    }
    // Only a second copy of the section holds it.
    const int32_t number = PortsKeyNumber(line.name.data(), line.name.size());
    if (NameIs(section.data(), section.size(), kPortsSection) && found.otherLine == line.number)
        Refuse(line.number, setting + ": under a second [Ports] section, which is ignored: OpenComm32 of " +
                                PortName(number) + " is refused (error 161), never the machine's own");
    else
        Ignore(line.number, setting + ": under a second [" + section + "] section, which is ignored");
}

void Check::IgnoredLines() {
    std::string section;
    bool sectionRead = false;
    for (const ViewLine &line : view_.lines) {
        switch (line.kind) {
        case kLineBlank:
        case kLineComment: break;
        case kLineBadSection:
            section = "line " + std::to_string(line.number) + " without ']'";
            sectionRead = false;
            Ignore(line.number, "a section line without ']': the keys under it belong to no section");
            break;
        case kLineNoName:
            Ignore(line.number,
                   line.hasEquals ? "no key name before '='" : "longer than 1024 characters, with no '=' in them");
            break;
        case kLineSection: {
            section = line.name;
            sectionRead = false;
            if (!IsKnownSection(line.name.data(), line.name.size())) {
                Ignore(line.number, "[" + line.name +
                                        "]: unknown section (the library reads [Trace], [Dialogs] "
                                        "and [Ports])");
                break;
            }
            const SettingFound first = FindInView(view_, line.name.c_str(), "");
            sectionRead = first.sectionLine == line.number;
            if (!sectionRead)
                Ignore(line.number, "[" + line.name + "]: a second copy of the section; line " +
                                        std::to_string(first.sectionLine) + " is read");
            // Its keys are judged one by one below, as the library would find them.
            if (!sectionRead) sectionRead = true;
            break;
        }
        case kLineKey: KeyLine(line, section, sectionRead); break;
        }
    }
}

// How the library takes the file's bytes, and so every name below.
void Check::EncodingRow() {
    std::string how;
    if (view_.marked) {
        how = "UTF-8: it begins with the UTF-8 byte order mark";
    } else if (view_.utf8) {
        how = "UTF-8: every byte past ASCII is valid UTF-8";
    } else if (view_.pastAscii) {
        how = "ANSI, code page " + std::to_string(GetACP()) +
              ": a byte past ASCII is not valid UTF-8; the names below are as the library takes them";
    } else {
        how = "ASCII: read the same as ANSI or UTF-8";
    }
    printf("  %-16s %s\n", "encoding", how.c_str());
}

int Check::Run() {
    printf("portcheck: %s, read as Sevrinport.dll beside it reads it: [Trace] when the application loads the "
           "library, [Dialogs] at each dialog, [Ports] at each OpenComm32\n\n",
           AsUtf8(view_.path).c_str());
    EncodingRow();
    TraceRows();
    DialogsRow();
    PortRows();
    for (const char *variable : {"SEVRINPORT_TRACE", "SEVRINPORT_TRACE_LIMIT"}) {
        const char *value = getenv(variable);
        if (value != NULL && *value != '\0')
            printf("  %s is set here to \"%s\": a program started from this window takes it instead of [Trace]\n",
                   variable, value);
    }
    IgnoredLines();
    std::sort(findings_.begin(), findings_.end(), [](const Finding &a, const Finding &b) { return a.line < b.line; });
    int refused = 0;
    if (!findings_.empty()) printf("\nlines the library ignores or refuses:\n\n");
    for (const Finding &f : findings_) {
        printf("  line %-5u %-8s %s\n", f.line, f.refused ? "refused" : "ignored", f.what.c_str());
        refused += f.refused ? 1 : 0;
    }
    const int ignored = static_cast<int>(findings_.size()) - refused;
    if (findings_.empty()) {
        printf("\nsettings OK: every line is used as written\n");
        return 0;
    }
    printf("\nsettings NOT AS WRITTEN: %d line%s refused, %d ignored\n", refused, refused == 1 ? "" : "s", ignored);
    return 1;
}

int CheckSettings(const CheckOptions &options) {
    const SettingsView view = ReadSettingsView(SettingsFileFor(options));
    if (!view.exists) {
        printf("portcheck: there is no %s: the library runs as without one (no trace unless SEVRINPORT_TRACE is "
               "set, every dialog shown, every COM number the machine's own port)\n",
               AsUtf8(view.path).c_str());
        return 0;
    }
    if (!view.readable()) {
        printf("portcheck: %s cannot be read (%s): no setting in it is used; every OpenComm32 is refused with "
               "error 161, every dialog shows, and there is no trace\n",
               AsUtf8(view.path).c_str(),
               view.notText ? "it is no text: a NUL byte or UTF-16; save it as ANSI or UTF-8"
                            : ErrorCodeText(view.error).c_str());
        return 1;
    }
    return Check(view).Run();
}

} // namespace

int CheckSettingsFile(const CheckOptions &options) {
    // Names are shown as the library takes them, in UTF-8, whatever the
    // console's own code page, which is given back after.
    const UINT console = GetConsoleOutputCP();
    SetConsoleOutputCP(CP_UTF8);
    const int verdict = CheckSettings(options);
    if (console != 0) SetConsoleOutputCP(console);
    return verdict;
}
