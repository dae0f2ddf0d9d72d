// The options a port map entry gives after its '?', read by one rule for
// every kind of mapped port. A kind declares its options as a table; the
// reader judges the text against it:
//   - names match in any case, as a technician may type them;
//   - so do a word option's words (fast, FAST);
//   - a number out of its range is refused, never wrapped;
//   - an option given twice, or one the table does not know, is refused.
// A text option (an adapter's serial number) is percent-decoded and kept as
// written otherwise, case included.
#ifndef SEVRINPORT_OPTIONS_ENTRY_OPTIONS_H
#define SEVRINPORT_OPTIONS_ENTRY_OPTIONS_H

#include "../thread/wait_clock.h"

#include <stddef.h>
#include <stdint.h>

enum EntryOptionType {
    kOptionNumber, // decimal digits, within minimum..maximum
    kOptionWord,   // one of words; its index is the value
    kOptionText,   // percent-encoded bytes, minimum..maximum of them once decoded
};

struct EntryOption {
    const char *name; // as documented, in lower case
    EntryOptionType type;
    uint32_t minimum;
    uint32_t maximum;
    uint32_t byDefault;       // a number, or a word's index; unused for text
    const char *const *words; // a word option's words, NULL-terminated
    const char *unit;         // "milliseconds", for the refusal's words; NULL for none
};

// The most options one kind may declare.
const size_t kMaxEntryOptions = 8;

struct EntryOptions {
    const EntryOption *options;
    size_t count; // at most kMaxEntryOptions
};

template <size_t N> constexpr EntryOptions OptionTable(const EntryOption (&options)[N]) {
    static_assert(N <= kMaxEntryOptions, "a kind's options");
    return EntryOptions{options, N};
}

// What the reader took, by the index of each option in its table.
struct EntryOptionValues {
    bool given[kMaxEntryOptions];
    uint32_t value[kMaxEntryOptions]; // the default when not given
    // A text option's value as it stands in the entry, still encoded.
    const char *text[kMaxEntryOptions];
    size_t textLength[kMaxEntryOptions];
};

// No read_timeout_ms: a read waits for all it asked, by a deadline without
// end (DeadlineFrom takes it as such). The longest time-out an entry takes
// is a day.
const uint32_t kNoReadTimeout = kNoDeadlineMs;
const uint32_t kMaxTimeoutMs = 86400000u;
// The read_timeout_ms every kind takes, declared once so that a change to
// it reaches every kind: a read ends after N ms with what came.
constexpr EntryOption kReadTimeoutOption = {"read_timeout_ms", kOptionNumber, 0, kMaxTimeoutMs, kNoReadTimeout, NULL,
                                            "milliseconds"};

// Why an entry is refused, in words that follow "does not parse: ".
const size_t kEntryReasonSize = 240;
struct EntryReason {
    char text[kEntryReasonSize];
};
// Puts why into reason, cut to fit; returns false, so that a check can end
// with `return RefuseEntry(...)`. reason may be NULL.
bool RefuseEntry(EntryReason *reason, const char *why);

// Reads query, the text after the '?' (NULL for none), into values. False,
// with the reason, for anything the rule above refuses:
//   "an unknown option (timing, session and port are known)"
//   "the option session given twice"
//   "session is not a whole number from 1 to 2147483647"
//   "timing is not fast or recorded"
bool ReadEntryOptions(const char *query, const EntryOptions &table, EntryOptionValues *values, EntryReason *reason);

// A text option's decoded bytes into `to` (size above 0), terminated; the
// reader has checked they fit the option's maximum.
void DecodeOptionText(const EntryOptionValues &values, size_t index, char *to, size_t size);

#endif
