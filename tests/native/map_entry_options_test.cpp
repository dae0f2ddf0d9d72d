// The port map's entries as the grammar table reads them: every kind's
// options by one rule (names and words in any case, a value out of range
// refused, never wrapped, an option given twice or unknown refused), and an
// entry of no kind told as such.
#include <gtest/gtest.h>

#include "options/entry_options.h"
#include "port_map/map_grammar.h"

#include <string>

namespace {

struct EntryCase {
    const char *entry;
    bool parses;
    uint32_t readTimeoutMs; // when it parses
    const char *reason;     // when it does not
};

void ExpectEntry(const EntryCase &c) {
    SCOPED_TRACE(c.entry);
    MapEntryFacts facts;
    EntryReason reason;
    reason.text[0] = '\0';
    ASSERT_EQ(c.parses, ParseMapEntry(c.entry, &facts, &reason)) << reason.text;
    if (c.parses)
        EXPECT_EQ(c.readTimeoutMs, facts.readTimeoutMs);
    else
        EXPECT_STREQ(c.reason, reason.text);
}

const char kNetworkKnown[] = "an unknown option (connect_timeout_ms, read_timeout_ms, write_timeout_ms, "
                             "keepalive_ms and reconnect are known)";
const char kLoopKnown[] = "an unknown option (read_timeout_ms is known)";
const char kReplayKnown[] = "an unknown option (timing, on_divergence, process, session, port and read_timeout_ms "
                            "are known)";
const char kReadRange[] = "read_timeout_ms is not a whole number of milliseconds from 0 to 86400000";

// The one rule, for every kind the grammar table holds.
TEST(MapEntryOptions, EveryKindReadsItsOptionsByOneRule) {
    const EntryCase cases[] = {
        // Names in any case.
        {"socket://h:1?READ_TIMEOUT_MS=5", true, 5, NULL},
        {"rfc2217://h:1?Read_Timeout_Ms=7", true, 7, NULL},
        {"loop://?READ_TIMEOUT_MS=5", true, 5, NULL},
        {"replay://x.txt?READ_TIMEOUT_MS=5&TIMING=recorded", true, 5, NULL},
        // Words in any case, and still only the words there are.
        {"replay://x.txt?timing=FAST&on_divergence=Fail", true, kNoReadTimeout, NULL},
        {"replay://x.txt?timing=slow", false, 0, "timing is not fast or recorded"},
        {"replay://x.txt?on_divergence=", false, 0, "on_divergence is not silent or fail"},
        // A value out of range is refused, never wrapped.
        {"socket://h:1?read_timeout_ms=86400001", false, 0, kReadRange},
        {"loop://?read_timeout_ms=86400001", false, 0, kReadRange},
        {"replay://x.txt?read_timeout_ms=86400001", false, 0, kReadRange},
        {"loop://?read_timeout_ms=4294967301", false, 0, kReadRange},
        {"replay://x.txt?session=0", false, 0, "session is not a whole number from 1 to 2147483647"},
        {"replay://x.txt?process=4294967296", false, 0, "process is not a whole number from 1 to 4294967295"},
        {"rfc2217://h:1?reconnect=2", false, 0, "reconnect is not 0 or 1"},
        {"loop://?read_timeout_ms=", false, 0, kReadRange},
        {"loop://?read_timeout_ms", false, 0, kReadRange},
        {"replay://x.txt?port=-1", false, 0, "port is not a whole number from 1 to 2147483647"},
        // An option given twice, whatever its case.
        {"socket://h:1?read_timeout_ms=5&READ_TIMEOUT_MS=5", false, 0, "the option read_timeout_ms given twice"},
        {"loop://?read_timeout_ms=5&read_timeout_ms=6", false, 0, "the option read_timeout_ms given twice"},
        {"replay://x.txt?timing=fast&Timing=fast", false, 0, "the option timing given twice"},
        // An option the kind does not know, or none at all after the '?'.
        {"socket://h:1?speed=2", false, 0, kNetworkKnown},
        {"socket://h:1?", false, 0, kNetworkKnown},
        {"loop://?timing=fast", false, 0, kLoopKnown},
        {"loop://?", false, 0, kLoopKnown},
        {"loop://?read_timeout_ms=5&", false, 0, kLoopKnown},
        {"replay://x.txt?keepalive_ms=5", false, 0, kReplayKnown},
        {"replay://x.txt?", false, 0, kReplayKnown},
    };
    for (const EntryCase &c : cases) ExpectEntry(c);
}

// Each row takes its own kind's entries, and an entry no row claims says
// which schemes there are, not one kind's grammar.
TEST(MapEntryOptions, EachEntryMeetsItsKindsRow) {
    const struct {
        const char *entry;
        const char *label; // NULL: no kind
    } rows[] = {
        {"rfc2217://h:1", "network"},
        {"SOCKET://h:1", "network"},
        {"Loop://", "loop"},
        {"replay://x.txt", "replay"},
        {"lop://", NULL},
        {"loop:/", NULL},
        {"telnet://h:1", NULL},
        {"h:1", NULL},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.entry);
        const MapGrammar *grammar = GrammarOfEntry(row.entry);
        if (row.label == NULL) {
            EXPECT_EQ(NULL, grammar);
        } else {
            ASSERT_NE(nullptr, grammar);
            EXPECT_STREQ(row.label, grammar->label);
        }
    }
    const EntryCase unclaimed[] = {
        {"lop://", false, 0, "an unknown scheme (rfc2217://, socket://, loop://, replay:// and usb:// are known)"},
        {"h:1", false, 0, "no scheme at its start (rfc2217://, socket://, loop://, replay:// and usb:// are known)"},
        {"loop://x", false, 0, "loop:// takes no host and only ?read_timeout_ms=N"},
        {"replay://?timing=fast", false, 0, "no recording named"},
    };
    for (const EntryCase &c : unclaimed) ExpectEntry(c);
}

// A text option, as a kind that names an adapter declares one: decoded,
// its length judged once decoded, and a broken escape refused.
TEST(MapEntryOptions, ATextOptionIsPercentDecodedAndBounded) {
    const EntryOption options[] = {
        {"serial", kOptionText, 1, 8, 0, NULL, NULL},
        {"interface", kOptionNumber, 0, 9, 0, NULL, NULL},
    };
    const EntryOptions table = OptionTable(options);
    const struct {
        const char *query;
        bool ok;
        const char *serial; // decoded, when given
    } cases[] = {
        {"serial=A1b2", true, "A1b2"},
        {"SERIAL=a%20b%2Fc&interface=2", true, "a b/c"},
        {"serial=%41%42%43%44%45%46%47%48", true, "ABCDEFGH"},
        {"serial=%41%42%43%44%45%46%47%48%49", false, NULL},
        {"serial=", false, NULL},
        {"serial=ab%2", false, NULL},
        {"serial=ab%zz", false, NULL},
        {"serial=ab%00", false, NULL},
        {"interface=1", true, NULL},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        EntryOptionValues values;
        EntryReason reason;
        ASSERT_EQ(c.ok, ReadEntryOptions(c.query, table, &values, &reason)) << reason.text;
        if (!c.ok) {
            EXPECT_STREQ("serial is not a text of 1 to 8 bytes, each %XX where it must be", reason.text);
            continue;
        }
        EXPECT_EQ(c.serial != NULL, values.given[0]);
        if (c.serial == NULL) continue;
        char serial[16];
        DecodeOptionText(values, 0, serial, sizeof serial);
        EXPECT_STREQ(c.serial, serial);
    }
}

} // namespace
