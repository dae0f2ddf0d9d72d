// A loopback port's map entry: loop://[?read_timeout_ms=N]. The option
// bounds a read as on a network port; without it a read waits for all it
// asked, as on a local port whose time-outs nobody set.
#ifndef SEVRINPORT_LOOP_LOOP_ENTRY_H
#define SEVRINPORT_LOOP_LOOP_ENTRY_H

#include <stdint.h>

extern const char kLoopScheme[]; // "loop://"
const uint32_t kLoopNoReadTimeout = 0xffffffffu;
// The longest read time-out taken: a day, as for network ports.
const uint32_t kLoopMaxTimeoutMs = 86400000u;

struct LoopEntry {
    uint32_t readTimeoutMs; // kLoopNoReadTimeout when none
};

// False for anything but exactly the form above (a scheme matched without
// case, an option named once): a typo must not open something else.
bool ParseLoopEntry(const char *text, LoopEntry *entry);

#endif
