#include "settings_file_fake.h"
#include "settings_file.h"

#include "../text/c_string.h"

#include <string.h>
#include <strings.h>

const char kFakeSettingsPath[] = "C:\\plant\\Sevrinport.ini";

namespace {

struct FakeSetting {
    char section[64];
    char key[64];
    char value[1200];
    bool used;
};

struct FakeFile {
    bool exists;
    uint32_t refusal; // nonzero: the open fails with it
    size_t length;
    char bytes[32 * 1024];
};

FakeSetting g_settings[kMaxFakeSettings];
FakeFile g_file;
size_t g_readAt;

FakeSetting *Find(const char *section, const char *key) {
    for (FakeSetting &s : g_settings) {
        if (s.used && strcasecmp(s.section, section) == 0 && strcasecmp(s.key, key) == 0) return &s;
    }
    return NULL;
}

void Append(const char *text) {
    const size_t n = strlen(text);
    if (g_file.length + n > sizeof g_file.bytes) return;
    memcpy(g_file.bytes + g_file.length, text, n);
    g_file.length += n;
}

bool SectionWrittenBefore(int i) {
    for (int j = 0; j < i; ++j)
        if (g_settings[j].used && strcasecmp(g_settings[j].section, g_settings[i].section) == 0) return true;
    return false;
}

void WriteTable() {
    memset(&g_file, 0, sizeof g_file);
    for (int i = 0; i < kMaxFakeSettings; ++i) {
        const FakeSetting &s = g_settings[i];
        if (!s.used) continue;
        g_file.exists = true;
        if (SectionWrittenBefore(i)) continue;
        Append("[");
        Append(s.section);
        Append("]\r\n");
        for (int j = i; j < kMaxFakeSettings; ++j) {
            if (!g_settings[j].used || strcasecmp(g_settings[j].section, s.section) != 0) continue;
            Append(g_settings[j].key);
            Append("=");
            Append(g_settings[j].value);
            Append("\r\n");
        }
    }
}

} // namespace

void FakeSettingSet(const char *section, const char *key, const char *value) {
    FakeSetting *s = Find(section, key);
    if (value == NULL) {
        if (s != NULL) s->used = false;
        WriteTable();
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
    WriteTable();
}

void FakeSettingsBytes(const char *bytes, size_t length) {
    memset(g_settings, 0, sizeof g_settings);
    memset(&g_file, 0, sizeof g_file);
    g_file.exists = true;
    g_file.length = length < sizeof g_file.bytes ? length : sizeof g_file.bytes;
    memcpy(g_file.bytes, bytes, g_file.length);
}

void FakeSettingsText(const char *text) { FakeSettingsBytes(text, strlen(text)); }

void FakeSettingsRefused(uint32_t error) {
    FakeSettingsClear();
    g_file.exists = true;
    g_file.refusal = error;
}

void FakeSettingsClear() {
    memset(g_settings, 0, sizeof g_settings);
    memset(&g_file, 0, sizeof g_file);
}

// A plain copy, as cheap as the platform's module name: the native cost
// figures count the double's work too.
bool SettingsFilePath(char *path, size_t size) {
    if (sizeof kFakeSettingsPath > size) return false;
    memcpy(path, kFakeSettingsPath, sizeof kFakeSettingsPath);
    return true;
}

SettingsFileOpened SettingsFileOpen(const char *path, void **file, uint32_t *error) {
    (void)path;
    if (!g_file.exists) return kSettingsFileMissing;
    if (g_file.refusal != 0) {
        *error = g_file.refusal;
        return kSettingsFileRefused;
    }
    *file = &g_file;
    g_readAt = 0;
    return kSettingsFileOpen;
}

// Three bytes at most a read, so that lines and byte order marks cross the
// reader's pieces.
bool SettingsFileRead(void *file, char *bytes, size_t size, size_t *got, uint32_t *error) {
    (void)file;
    (void)error;
    size_t n = g_file.length - g_readAt;
    if (n > 3) n = 3;
    if (n > size) n = size;
    memcpy(bytes, g_file.bytes + g_readAt, n);
    g_readAt += n;
    *got = n;
    return true;
}

void SettingsFileClose(void *file) { (void)file; }

// The tests' code page is Latin-1: each byte is the character of its value.
bool SettingsTextAsUtf8(const char *ansi, size_t length, char *text, size_t size, size_t *written) {
    size_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        const unsigned char c = static_cast<unsigned char>(ansi[i]);
        if (n + (c < 0x80 ? 1 : 2) >= size) return false;
        if (c < 0x80) {
            text[n++] = static_cast<char>(c);
        } else {
            text[n++] = static_cast<char>(0xc0 | c >> 6);
            text[n++] = static_cast<char>(0x80 | (c & 0x3f));
        }
    }
    text[n] = '\0';
    *written = n;
    return true;
}
