// The grammar table: one row for each kind of port a [Ports] entry can
// name, linked by the library and the port checker alike, so that both read
// an entry by the same rows. The device table (map_devices.h), in the
// library only, adds what opens it.
//
// A row holds:
//   scheme   how an entry of the kind begins ("loop://"), matched without
//            case; NULL for a kind with no scheme of its own, which claims
//            its entries by `claims` (a COM number, say) instead. Rows with
//            a scheme are asked first, in order, then the others.
//   claims   for a row without a scheme: whether the entry is its kind's.
//   parse    the kind's own grammar: whether the entry reads as one, the
//            facts every kind tells, and the reason when it does not.
//   options  the kind's options table, read by the one options reader.
//   label    the kind's name in the trace ("loop").
//   words    what the port checker says of a port of the kind.
// A new kind adds its row here, its device row, and nothing else outside
// its own room.
#ifndef SEVRINPORT_PORT_MAP_MAP_GRAMMAR_H
#define SEVRINPORT_PORT_MAP_MAP_GRAMMAR_H

#include "../options/entry_options.h"
#include "../text/bounded_text.h"

#include <stdint.h>

// What every kind's entry tells, once it parses.
struct MapEntryFacts {
    uint32_t readTimeoutMs; // kNoReadTimeout when none
};

// The port checker's words for a kind. Each is a whole phrase, to follow
// the words given in the comment.
struct MapKindWords {
    // "handle 1073741907 is the library's ... handle": "network", "loopback".
    const char *handleWord;
    // "= loop:// at 9600 8N1": ", a plug inside the library"; NULL when the
    // line settings are not the library's to set (a raw TCP port), so that
    // the plan shows the entry alone.
    const char *plannedLine;
    // What SetCommState32 came to, for the rows after a check; NULL where
    // the server's confirmation is the answer.
    const char *settingsNote;
    // "each read waits until every byte it asked for has come": " or the
    // connection drops", or "".
    const char *readEndsToo;
    // "reads end ...": how a read without a time-out ends, "before the
    // connection ended".
    const char *readLimitNone;
    // portcheck show's line settings of a kind no server is asked of; NULL:
    // ask the server.
    const char *showLine;
    // portcheck show's words for what the entry is, "loopback plug inside
    // the library: ...".
    void (*describe)(const char *entry, BoundedText *text);
    // The check must not start without read_timeout_ms: nothing but the
    // connection's end ends a read that meets silence.
    bool needsReadTimeout;
    // The entry opens the machine's own port and hands out its kernel
    // handle, which the checker sets its time-outs on as on any local port.
    bool machinesOwnPort;
};

struct MapGrammar {
    const char *scheme;
    bool (*claims)(const char *entry);
    bool (*parse)(const char *entry, MapEntryFacts *facts, EntryReason *reason);
    const EntryOptions *options;
    const char *label;
    MapKindWords words;
};

// The row of the kind an entry is, or NULL for an entry no kind claims.
const MapGrammar *GrammarOfEntry(const char *entry);

// Whether the entry reads as its kind's; the reason when it does not ("no
// host", or for an entry no kind claims, which schemes are known).
bool ParseMapEntry(const char *entry, MapEntryFacts *facts, EntryReason *reason);

// The rows, for a reader that walks them all (the port checker's list of
// known schemes).
extern const MapGrammar kMapGrammars[];
extern const size_t kMapGrammarCount;

#endif
