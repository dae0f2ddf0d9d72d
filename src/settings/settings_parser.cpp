#include "settings_parser.h"

#include "../text/c_string.h"

#include <string.h>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

void Trim(const char **text, size_t *length) {
    while (*length > 0 && IsBlank(**text)) ++*text, --*length;
    while (*length > 0 && IsBlank((*text)[*length - 1])) --*length;
}

bool StartsWith(const char *text, size_t length, const char *prefix, size_t prefixLength) {
    return length >= prefixLength && SameBytes(text, prefix, prefixLength);
}

SettingsLine Classify(const char *text, size_t length, bool cut, uint32_t number) {
    SettingsLine line;
    memset(&line, 0, sizeof line);
    line.number = number;
    Trim(&text, &length);
    if (length == 0) {
        line.kind = cut ? kLineNoName : kLineBlank;
        return line;
    }
    if (text[0] == ';') {
        line.kind = kLineComment;
        return line;
    }
    if (text[0] == '[') {
        const char *close = static_cast<const char *>(memchr(text, ']', length));
        line.kind = close != NULL ? kLineSection : kLineBadSection;
        if (close == NULL) return line;
        line.name = text + 1;
        line.nameLength = static_cast<size_t>(close - line.name);
        Trim(&line.name, &line.nameLength);
        return line;
    }
    const char *equals = static_cast<const char *>(memchr(text, '=', length));
    line.hasEquals = equals != NULL;
    line.name = text;
    line.nameLength = equals != NULL ? static_cast<size_t>(equals - text) : length;
    Trim(&line.name, &line.nameLength);
    if (line.nameLength == 0 || (cut && equals == NULL)) {
        line.kind = kLineNoName;
        return line;
    }
    line.kind = kLineKey;
    if (equals != NULL) {
        line.value = equals + 1;
        line.valueLength = length - static_cast<size_t>(line.value - text);
        Trim(&line.value, &line.valueLength);
        line.valueLength = WithoutQuotes(&line.value, line.valueLength);
    }
    line.tooLong = cut || line.valueLength > kMaxSettingValue;
    return line;
}

void EndLine(SettingsSplitter *s, SettingsLineSink sink, void *context) {
    ++s->number;
    const char *text = s->line;
    size_t length = s->length;
    static const char kUtf8Mark[] = "\xef\xbb\xbf";
    if (s->number == 1) {
        // UTF-16 in either order, even with no NUL in it.
        if (StartsWith(text, length, "\xff\xfe", 2) || StartsWith(text, length, "\xfe\xff", 2)) s->notText = true;
        s->marked = StartsWith(text, length, kUtf8Mark, 3);
        if (s->marked) text += 3, length -= 3;
    }
    if (!s->notText) sink(Classify(text, length, s->cut, s->number), context);
    s->length = 0;
    s->cut = false;
}

} // namespace

size_t WithoutQuotes(const char **text, size_t length) {
    const char first = length >= 2 ? (*text)[0] : '\0';
    if ((first == '"' || first == '\'') && (*text)[length - 1] == first) {
        ++*text;
        return length - 2;
    }
    return length;
}

void SplitterReset(SettingsSplitter *splitter) { memset(splitter, 0, sizeof *splitter); }

void Utf8ScanFeed(Utf8Scan *scan, const char *bytes, size_t count) {
    for (size_t i = 0; i < count && !scan->invalid; ++i) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c >= 0x80) scan->pastAscii = true;
        if (scan->needed > 0) {
            scan->invalid = c < scan->low || c > scan->high;
            --scan->needed;
            scan->low = 0x80;
            scan->high = 0xbf;
            continue;
        }
        scan->low = 0x80;
        scan->high = 0xbf;
        if (c < 0x80) continue;
        // The lead byte says how many follow, and where the first of them
        // must lie so that the form is the shortest and no surrogate.
        if (c >= 0xc2 && c <= 0xdf) {
            scan->needed = 1;
        } else if (c >= 0xe0 && c <= 0xef) {
            scan->needed = 2;
            if (c == 0xe0) scan->low = 0xa0;
            if (c == 0xed) scan->high = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            scan->needed = 3;
            if (c == 0xf0) scan->low = 0x90;
            if (c == 0xf4) scan->high = 0x8f;
        } else {
            scan->invalid = true;
        }
    }
}

bool Utf8ScanValid(const Utf8Scan &scan) { return !scan.invalid && scan.needed == 0; }

void SplitterFeed(SettingsSplitter *s, const char *bytes, size_t count, SettingsLineSink sink, void *context) {
    if (!s->notText) Utf8ScanFeed(&s->scan, bytes, count);
    for (size_t i = 0; i < count && !s->notText; ++i) {
        const char c = bytes[i];
        const bool endContinues = s->afterReturn && c == '\n';
        s->afterReturn = c == '\r';
        if (c == '\0') {
            s->notText = true;
        } else if (endContinues) {
            continue;
        } else if (c == '\n' || c == '\r') {
            EndLine(s, sink, context);
        } else if (s->length < sizeof s->line) {
            s->line[s->length++] = c;
        } else {
            s->cut = true;
        }
    }
}

void SplitterEnd(SettingsSplitter *s, SettingsLineSink sink, void *context) {
    if (!s->notText && (s->length > 0 || s->cut)) EndLine(s, sink, context);
}

bool SplitterReadUtf8(const SettingsSplitter &s) { return s.marked || (s.scan.pastAscii && Utf8ScanValid(s.scan)); }

bool NameIs(const char *name, size_t length, const char *wanted) {
    for (size_t i = 0; i < length; ++i)
        if (wanted[i] == '\0' || Lower(name[i]) != Lower(wanted[i])) return false;
    return wanted[length] == '\0';
}

void LookupStart(SettingLookup *lookup, const char *section, const char *key, SettingFound *found) {
    memset(found, 0, sizeof *found);
    found->source = kSettingsRead;
    lookup->section = section;
    lookup->key = key;
    lookup->inWanted = false;
    lookup->inFirstCopy = false;
    lookup->found = found;
}

void LookupLine(const SettingsLine &line, void *context) {
    SettingLookup *lookup = static_cast<SettingLookup *>(context);
    SettingFound *found = lookup->found;
    if (line.kind == kLineSection || line.kind == kLineBadSection) {
        lookup->inWanted = line.kind == kLineSection && NameIs(line.name, line.nameLength, lookup->section);
        lookup->inFirstCopy = lookup->inWanted && found->sectionLine == 0;
        if (lookup->inFirstCopy) found->sectionLine = line.number;
        return;
    }
    if (line.kind != kLineKey || !NameIs(line.name, line.nameLength, lookup->key)) return;
    if (!lookup->inWanted) return;
    if (!lookup->inFirstCopy || found->line != 0) {
        if (found->otherLine == 0) found->otherLine = line.number;
        return;
    }
    found->line = line.number;
    found->state = line.tooLong ? kSettingTooLong : kSettingPresent;
    found->length = line.valueLength < kMaxSettingValue ? line.valueLength : kMaxSettingValue;
    if (line.value != NULL) memcpy(found->value, line.value, found->length);
    found->value[found->length] = '\0';
}

void LookupInText(const char *text, size_t length, const char *section, const char *key, SettingFound *found) {
    SettingLookup lookup;
    LookupStart(&lookup, section, key, found);
    SettingsSplitter splitter;
    SplitterReset(&splitter);
    SplitterFeed(&splitter, text, length, LookupLine, &lookup);
    SplitterEnd(&splitter, LookupLine, &lookup);
    found->ansi = !SplitterReadUtf8(splitter);
    if (splitter.notText) {
        memset(found, 0, sizeof *found);
        found->source = kSettingsUnreadable;
    }
}

void ValueAsUtf8(SettingFound *found, AnsiToUtf8 convert) {
    if (!found->ansi) return;
    found->ansi = false;
    Utf8Scan scan;
    memset(&scan, 0, sizeof scan);
    Utf8ScanFeed(&scan, found->value, found->length);
    if (!scan.pastAscii || found->state == kSettingAbsent) return;
    char text[kMaxSettingValue + 1];
    size_t length = 0;
    if (found->state == kSettingPresent && convert(found->value, found->length, text, sizeof text, &length)) {
        memcpy(found->value, text, length + 1);
        found->length = length;
        return;
    }
    // Named by its bytes as written, never used.
    found->state = kSettingTooLong;
}
