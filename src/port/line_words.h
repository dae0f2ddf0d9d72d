// A port's parity and stop bits in words, as a person reads its settings.
// The DLL shows none of them; the port checker names the codes with these.
#ifndef SEVRINPORT_PORT_LINE_WORDS_H
#define SEVRINPORT_PORT_LINE_WORDS_H

#include <stdint.h>

// A parity code (as NormaliseParity gives it, and as the platform codes it):
// "none", "odd", "even", "mark" or "space"; NULL for a code beyond them,
// which a driver's record may still hold.
const char *ParityWord(int32_t code);

// The platform's stop-bit codes, 0 one, 1 one and a half, 2 two: "1",
// "1.5" or "2"; NULL for any other code.
const char *StopBitsCount(int32_t code);
// The same codes as "1 stop bit", "1.5 stop bits" or "2 stop bits".
const char *StopBitsWords(int32_t code);

#endif
