#include "parity.h"

static const char kParityLetters[] = "noems";

int32_t NormaliseParity(uint32_t value) {
    if (value <= 4) return static_cast<int32_t>(value);
    switch (value) {
    case 'O':
    case 'o': return 1;
    case 'E':
    case 'e': return 2;
    case 'M':
    case 'm': return 3;
    case 'S':
    case 's': return 4;
    default: return 0; // N, n and everything unknown
    }
}

// Only normalised codes reach it, so the bound is never what decides; it
// keeps a slip elsewhere from reading past the table.
char ParityLetter(int32_t code) { return code >= 0 && code <= 4 ? kParityLetters[code] : 'n'; }
