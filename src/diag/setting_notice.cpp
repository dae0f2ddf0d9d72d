#include "setting_notice.h"

#include "../settings/settings_file.h"
#include "../thread/last_error.h"
#include "../thread/error_text.h"
#include "../text/bounded_text.h"
#include "log_entry.h"

#include <atomic>
#include <string.h>

namespace {

// Enough for every key the library reads; past it, nothing more is told.
const int kMaxNotices = 64;
// Of a value, what an entry quotes.
const size_t kQuotedValue = 80;

std::atomic<uint32_t> g_told[kMaxNotices];

const char kUnreadable[] = "every OpenComm32 is refused with error 161, every dialog shows, and there is no trace";

uint32_t Fingerprint(const char *text) {
    uint32_t hash = 2166136261u;
    for (; *text != '\0'; ++text) hash = (hash ^ static_cast<unsigned char>(*text)) * 16777619u;
    return hash != 0 ? hash : 1;
}

// Written unless the same text was, by any thread.
void WriteOnce(const char *text) {
    const uint32_t fingerprint = Fingerprint(text);
    for (std::atomic<uint32_t> &slot : g_told) {
        uint32_t seen = 0;
        if (slot.compare_exchange_strong(seen, fingerprint)) {
            WriteLogEntry(text);
            return;
        }
        if (seen == fingerprint) return;
    }
}

void AppendValue(BoundedText *text, const char *value, size_t length) {
    const bool cut = length > kQuotedValue;
    TextAppendQuoted(text, reinterpret_cast<const unsigned char *>(value), cut ? kQuotedValue : length);
    if (cut) TextAppend(text, "...");
}

void StartEntry(BoundedText *text, uint32_t line) {
    char path[kSettingsPathSize];
    if (!SettingsFilePath(path, sizeof path)) path[0] = '\0';
    TextAppend(text, "  Settings file ");
    TextAppend(text, path);
    if (line == 0) return;
    TextAppend(text, " line ");
    TextAppendUnsigned(text, line);
    TextAppend(text, ":");
}

void AppendSetting(BoundedText *text, const char *section, const char *key) {
    TextAppend(text, " [");
    TextAppend(text, section);
    TextAppend(text, "] ");
    TextAppend(text, key);
}

void End(BoundedText *text, const char *instead) {
    TextAppend(text, "; ");
    TextAppend(text, instead);
    TextAppend(text, "\n");
    WriteOnce(text->data);
}

} // namespace

void NoteSetting(const char *section, const char *key, const SettingFound &found, const char *problem,
                 const char *instead) {
    const LastErrorKept kept;
    char entry[1024];
    BoundedText text = TextIn(entry, sizeof entry);
    // One entry for the file, whichever key was asked for.
    if (found.source == kSettingsUnreadable) {
        StartEntry(&text, 0);
        TextAppend(&text, " cannot be read (");
        if (found.error != 0) {
            char message[256];
            PlatformErrorText(found.error, message, sizeof message);
            TextAppend(&text, "error ");
            TextAppendErrorCode(&text, found.error);
            TextAppend(&text, " ");
            TextAppend(&text, message);
        } else {
            TextAppend(&text, "it is no text: a NUL byte or UTF-16; save it as ANSI or UTF-8");
        }
        TextAppend(&text, "): no setting in it is used");
        End(&text, kUnreadable);
        return;
    }
    if (found.source != kSettingsRead) return;
    if (found.state == kSettingAbsent) {
        if (found.otherLine == 0 || instead == NULL) return;
        StartEntry(&text, found.otherLine);
        AppendSetting(&text, section, key);
        TextAppend(&text, " is under a second [");
        TextAppend(&text, section);
        TextAppend(&text, "] section, which is ignored");
        End(&text, instead);
        return;
    }
    if (problem != NULL && instead != NULL) {
        StartEntry(&text, found.line);
        AppendSetting(&text, section, key);
        TextAppend(&text, "=");
        AppendValue(&text, found.value, found.length);
        TextAppend(&text, " ");
        TextAppend(&text, problem);
        End(&text, instead);
        text = TextIn(entry, sizeof entry);
    }
    if (found.otherLine == 0) return;
    StartEntry(&text, found.otherLine);
    AppendSetting(&text, section, key);
    TextAppend(&text, " is a second copy of line ");
    TextAppendUnsigned(&text, found.line);
    TextAppend(&text, ", ignored");
    End(&text, "the first is used");
}

void NoteVariable(const char *variable, const char *value, const char *problem, const char *instead) {
    const LastErrorKept kept;
    char entry[1024];
    BoundedText text = TextIn(entry, sizeof entry);
    TextAppend(&text, "  Environment variable ");
    TextAppend(&text, variable);
    TextAppend(&text, "=");
    AppendValue(&text, value, strlen(value));
    TextAppend(&text, " ");
    TextAppend(&text, problem);
    End(&text, instead);
}

void ForgetSettingNotices() {
    for (std::atomic<uint32_t> &slot : g_told) slot.store(0);
}
