// Why a recording was refused: the line it was refused at (0 when it is
// the file as a whole) and the reason, for the log entry of the refused
// open and the port checker.
#ifndef SEVRINPORT_REPLAY_REPLAY_REFUSAL_H
#define SEVRINPORT_REPLAY_REPLAY_REFUSAL_H

#include <stddef.h>
#include <stdint.h>

const size_t kRefusalSize = 240;

struct ReplayRefusal {
    uint32_t code; // the error the open fails with
    uint32_t line;
    char why[kRefusalSize];
};

// Fills the refusal, cut to fit: each "%u" of `why` takes the next of the
// numbers, a "%s" takes name. Returns false, so that a check can end with
// `return Refuse(...)`.
bool Refuse(ReplayRefusal *refusal, uint32_t code, uint32_t line, const char *why, uint64_t first = 0,
            uint64_t second = 0, uint64_t third = 0, const char *name = "");

#endif
