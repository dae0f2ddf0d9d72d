// A loopback port's map entry: loop://[?read_timeout_ms=N]. The option
// bounds a read as on a network port; without it a read waits for all it
// asked, as on a local port whose time-outs nobody set.
#ifndef SEVRINPORT_LOOP_LOOP_ENTRY_H
#define SEVRINPORT_LOOP_LOOP_ENTRY_H

#include "../options/entry_options.h"
#include "../text/bounded_text.h"

#include <stdint.h>

extern const char kLoopScheme[]; // "loop://"

// The options above, as the one options reader takes them.
extern const EntryOptions kLoopOptions;

struct LoopEntry {
    uint32_t readTimeoutMs; // kNoReadTimeout when none
};

// False for anything but exactly the form above (the scheme matched without
// case, options by the options reader's rule), with the reason when asked
// for: a typo must not open something else.
bool ParseLoopEntry(const char *text, LoopEntry *entry, EntryReason *reason = NULL);

// What an entry that parses is, in the port checker's words.
void DescribeLoopEntry(const char *text, BoundedText *said);

#endif
