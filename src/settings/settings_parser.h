// How Sevrinport.ini reads: the rules of the platform's profile reader,
// kept so that a file written for it means the same here, and written out
// so that every line can be named.
//
//   - Section and key names match without case.
//   - The first copy of a section wins, and within it the first copy of a
//     key; later copies are ignored.
//   - A line whose first character (after blanks) is ';' is a comment.
//   - A value is the rest of its line after '=', blanks trimmed at both
//     ends, with one pair of surrounding quotes (" or ') taken off. A ';'
//     after it is part of it: a path may hold one.
//   - A key line without '=' is the key with an empty value.
//   - A line ends at CR LF, at LF alone or at CR alone; CR LF is one end,
//     so a file saved on any system keeps its line numbers.
//   - A UTF-8 byte order mark at the start is skipped; a file holding a
//     NUL byte (UTF-16, say) is no text and is not read at all.
//
// Pure code over bytes handed in, in fixed memory: the library feeds it the
// file as it reads it, the port checker a file it read whole.
#ifndef SEVRINPORT_SETTINGS_SETTINGS_PARSER_H
#define SEVRINPORT_SETTINGS_SETTINGS_PARSER_H

#include <stddef.h>
#include <stdint.h>

// The longest value used; a longer one is refused, never cut.
const size_t kMaxSettingValue = 511;
// Bytes of a line kept; past them the line is marked cut.
const size_t kMaxSettingsLine = 1024;

enum SettingsLineKind {
    kLineBlank,
    kLineComment,
    kLineSection,
    kLineKey,
    kLineBadSection, // '[' without ']'
    kLineNoName,     // '=' with nothing before it, or a cut line with no '=' in what was kept
};

struct SettingsLine {
    uint32_t number; // from 1
    SettingsLineKind kind;
    const char *name; // section or key, trimmed; not terminated
    size_t nameLength;
    const char *value; // key lines: trimmed, quotes off; not terminated
    size_t valueLength;
    bool hasEquals;
    bool tooLong; // a value longer than kMaxSettingValue, or a line cut
};

typedef void (*SettingsLineSink)(const SettingsLine &line, void *context);

// Splits bytes, fed in pieces of any size, into lines.
struct SettingsSplitter {
    char line[kMaxSettingsLine];
    size_t length;
    bool cut;
    bool notText;     // a NUL byte was seen: nothing is handed on after it
    bool afterReturn; // the last byte ended a line with CR: a LF next is part of that end
    uint32_t number;
};

void SplitterReset(SettingsSplitter *splitter);
void SplitterFeed(SettingsSplitter *splitter, const char *bytes, size_t count, SettingsLineSink sink, void *context);
// The last line, when the file does not end with a line feed.
void SplitterEnd(SettingsSplitter *splitter, SettingsLineSink sink, void *context);

bool NameIs(const char *name, size_t length, const char *wanted);

enum SettingState {
    kSettingAbsent,  // not in the section's first copy (otherLine: a copy that is ignored)
    kSettingPresent, // value holds it whole
    kSettingTooLong, // value holds its first kMaxSettingValue bytes, to name it, never to use
};

enum SettingsSource {
    kSettingsNoFile,
    kSettingsRead,
    kSettingsUnreadable, // there, but not read: error says why (0: no text)
};

struct SettingFound {
    SettingsSource source;
    uint32_t error;
    SettingState state;
    uint32_t line;        // the key's line used, 0 when absent
    uint32_t sectionLine; // the section's first copy, 0 when none
    uint32_t otherLine;   // the first copy of the key that is ignored, 0 when none
    size_t length;
    char value[kMaxSettingValue + 1];
};

// Finds one key while the lines go by: feed it every line of the file.
struct SettingLookup {
    const char *section;
    const char *key;
    bool inWanted; // under a copy of the section, first or not
    bool inFirstCopy;
    SettingFound *found;
};

void LookupStart(SettingLookup *lookup, const char *section, const char *key, SettingFound *found);
void LookupLine(const SettingsLine &line, void *lookup);

// The whole lookup over a file's bytes held in memory.
void LookupInText(const char *text, size_t length, const char *section, const char *key, SettingFound *found);

// One pair of surrounding quotes taken off, as a value's; returns the new length.
size_t WithoutQuotes(const char **text, size_t length);

#endif
