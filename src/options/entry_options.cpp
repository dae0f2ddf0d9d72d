#include "entry_options.h"

#include "../text/bounded_text.h"

#include <string.h>

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether the `length` bytes at text are word (lower case), but for case.
bool IsNoCase(const char *text, size_t length, const char *word) {
    size_t i = 0;
    for (; i < length && word[i] != '\0'; ++i)
        if (Lower(text[i]) != word[i]) return false;
    return i == length && word[i] == '\0';
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    const char lower = Lower(c);
    if (lower >= 'a' && lower <= 'f') return lower - 'a' + 10;
    return -1;
}

// The bytes a percent-encoded text stands for; -1 for a '%' without two
// hexadecimal digits, or one that would stand for a zero byte, which no
// terminated name can hold.
long DecodedLength(const char *text, size_t length) {
    long decoded = 0;
    for (size_t i = 0; i < length; ++i, ++decoded) {
        if (text[i] != '%') continue;
        if (i + 2 >= length) return -1;
        const int high = HexValue(text[i + 1]);
        const int low = high < 0 ? -1 : HexValue(text[i + 2]);
        if (low < 0 || (high == 0 && low == 0)) return -1;
        i += 2;
    }
    return decoded;
}

bool ReadNumber(const char *text, size_t length, const EntryOption &option, uint32_t *value) {
    if (length == 0) return false;
    uint64_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + static_cast<uint64_t>(text[i] - '0');
        if (n > option.maximum) return false;
    }
    if (n < option.minimum) return false;
    *value = static_cast<uint32_t>(n);
    return true;
}

bool ReadWord(const char *text, size_t length, const EntryOption &option, uint32_t *value) {
    for (uint32_t i = 0; option.words[i] != NULL; ++i) {
        if (!IsNoCase(text, length, option.words[i])) continue;
        *value = i;
        return true;
    }
    return false;
}

bool ReadValue(const char *text, size_t length, const EntryOption &option, uint32_t *value) {
    switch (option.type) {
    case kOptionNumber: return ReadNumber(text, length, option, value);
    case kOptionWord: return ReadWord(text, length, option, value);
    case kOptionText: {
        const long decoded = DecodedLength(text, length);
        return decoded >= static_cast<long>(option.minimum) && decoded <= static_cast<long>(option.maximum);
    }
    }
    return false;
}

// "a, b and c": the names or words of a list, as a sentence gives them.
void AppendList(BoundedText *text, const char *const *items, size_t count, const char *last) {
    for (size_t i = 0; i < count; ++i) {
        if (i > 0) TextAppend(text, i + 1 == count ? last : ", ");
        TextAppend(text, items[i]);
    }
}

bool RefuseUnknown(const EntryOptions &table, EntryReason *reason) {
    const char *names[kMaxEntryOptions];
    for (size_t i = 0; i < table.count; ++i) names[i] = table.options[i].name;
    char why[kEntryReasonSize];
    BoundedText text = TextIn(why, sizeof why);
    TextAppend(&text, "an unknown option (");
    AppendList(&text, names, table.count, " and ");
    TextAppend(&text, table.count == 1 ? " is known)" : " are known)");
    return RefuseEntry(reason, why);
}

bool RefuseTwice(const EntryOption &option, EntryReason *reason) {
    char why[kEntryReasonSize];
    BoundedText text = TextIn(why, sizeof why);
    TextAppend(&text, "the option ");
    TextAppend(&text, option.name);
    TextAppend(&text, " given twice");
    return RefuseEntry(reason, why);
}

// "keepalive_ms is not a whole number of milliseconds from 0 to 3600000"
bool RefuseValue(const EntryOption &option, EntryReason *reason) {
    char why[kEntryReasonSize];
    BoundedText text = TextIn(why, sizeof why);
    TextAppend(&text, option.name);
    TextAppend(&text, " is not ");
    if (option.type == kOptionWord) {
        size_t count = 0;
        while (option.words[count] != NULL) ++count;
        AppendList(&text, option.words, count, " or ");
    } else if (option.type == kOptionNumber && option.maximum - option.minimum == 1) {
        TextAppendUnsigned(&text, option.minimum);
        TextAppend(&text, " or ");
        TextAppendUnsigned(&text, option.maximum);
    } else if (option.type == kOptionText) {
        TextAppend(&text, "a text of ");
        TextAppendUnsigned(&text, option.minimum);
        TextAppend(&text, " to ");
        TextAppendUnsigned(&text, option.maximum);
        TextAppend(&text, " bytes, each %XX where it must be");
    } else {
        TextAppend(&text, "a whole number ");
        if (option.unit != NULL) {
            TextAppend(&text, "of ");
            TextAppend(&text, option.unit);
            TextAppend(&text, " ");
        }
        TextAppend(&text, "from ");
        TextAppendUnsigned(&text, option.minimum);
        TextAppend(&text, " to ");
        TextAppendUnsigned(&text, option.maximum);
    }
    return RefuseEntry(reason, why);
}

} // namespace

bool RefuseEntry(EntryReason *reason, const char *why) {
    if (reason == NULL) return false;
    BoundedText text = TextIn(reason->text, sizeof reason->text);
    TextAppend(&text, why);
    return false;
}

bool ReadEntryOptions(const char *query, const EntryOptions &table, EntryOptionValues *values, EntryReason *reason) {
    memset(values, 0, sizeof *values);
    for (size_t i = 0; i < table.count; ++i) values->value[i] = table.options[i].byDefault;
    if (query == NULL) return true;
    const char *at = query;
    for (;;) {
        const size_t length = strcspn(at, "&");
        const char *equals = static_cast<const char *>(memchr(at, '=', length));
        const size_t nameLength = equals != NULL ? static_cast<size_t>(equals - at) : length;
        size_t which = 0;
        while (which < table.count && !IsNoCase(at, nameLength, table.options[which].name)) ++which;
        if (which == table.count) return RefuseUnknown(table, reason);
        const EntryOption &option = table.options[which];
        // Two values for one option: neither can be taken for what was meant.
        if (values->given[which]) return RefuseTwice(option, reason);
        const char *value = equals != NULL ? equals + 1 : at + length;
        const size_t valueLength = static_cast<size_t>(at + length - value);
        if (equals == NULL || !ReadValue(value, valueLength, option, &values->value[which]))
            return RefuseValue(option, reason);
        values->given[which] = true;
        if (option.type == kOptionText) {
            values->text[which] = value;
            values->textLength[which] = valueLength;
        }
        at += length;
        if (*at == '\0') return true;
        ++at; // the '&'
    }
}

void DecodeOptionText(const EntryOptionValues &values, size_t index, char *to, size_t size) {
    const char *text = values.text[index];
    const size_t length = values.textLength[index];
    size_t out = 0;
    for (size_t i = 0; i < length && out + 1 < size; ++i, ++out) {
        if (text[i] == '%' && i + 2 < length) {
            to[out] = static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            to[out] = text[i];
        }
    }
    to[out] = '\0';
}
