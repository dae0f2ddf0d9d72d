// Parity as callers give it (a code 0..4 or a letter) and as the port and
// the mode string take it.
#ifndef SEVRINPORT_PORT_PARITY_H
#define SEVRINPORT_PORT_PARITY_H

#include <stdint.h>

// 0 none, 1 odd, 2 even, 3 mark, 4 space; anything unknown is none.
int32_t NormaliseParity(uint32_t value);
// The mode-string letter of a normalised code.
char ParityLetter(int32_t code);

#endif
