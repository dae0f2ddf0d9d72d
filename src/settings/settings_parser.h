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
//   - The file is UTF-8 when it begins with that mark, or when its bytes
//     are all valid UTF-8 with at least one past ASCII; else it is ANSI,
//     the platform's code page. The reader hands every value on as UTF-8.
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

// Whether bytes, fed in pieces of any size, are all valid UTF-8: no
// overlong form, no surrogate, nothing past U+10FFFF.
struct Utf8Scan {
    bool pastAscii; // a byte above 0x7f
    bool invalid;
    uint8_t needed;    // continuation bytes still to come
    uint8_t low, high; // the range of the next one
};

void Utf8ScanFeed(Utf8Scan *scan, const char *bytes, size_t count);
// All valid, and not cut in the middle of a character.
bool Utf8ScanValid(const Utf8Scan &scan);

// Splits bytes, fed in pieces of any size, into lines.
struct SettingsSplitter {
    char line[kMaxSettingsLine];
    size_t length;
    bool cut;
    bool notText;     // a NUL byte was seen: nothing is handed on after it
    bool afterReturn; // the last byte ended a line with CR: a LF next is part of that end
    bool marked;      // the file began with a UTF-8 byte order mark
    Utf8Scan scan;
    uint32_t number;
};

void SplitterReset(SettingsSplitter *splitter);
void SplitterFeed(SettingsSplitter *splitter, const char *bytes, size_t count, SettingsLineSink sink, void *context);
// The last line, when the file does not end with a line feed.
void SplitterEnd(SettingsSplitter *splitter, SettingsLineSink sink, void *context);
// After the end: whether the file read is UTF-8, else ANSI.
bool SplitterReadUtf8(const SettingsSplitter &splitter);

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
    bool ansi; // the file is ANSI: value holds its bytes as written, until ValueAsUtf8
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

// Text of the ANSI code page as UTF-8, terminated; *written its length.
// False when it does not convert or does not fit.
typedef bool (*AnsiToUtf8)(const char *ansi, size_t length, char *text, size_t size, size_t *written);

// The value of a key found in an ANSI file made UTF-8, as every value is
// handed on; one that no longer fits in kMaxSettingValue is too long.
void ValueAsUtf8(SettingFound *found, AnsiToUtf8 convert);

// One pair of surrounding quotes taken off, as a value's; returns the new length.
size_t WithoutQuotes(const char **text, size_t length);

#endif
