// Test patterns that survive the library's staging and the line itself.
#ifndef PORTCHECK_PATTERN_H
#define PORTCHECK_PATTERN_H

#include <string>

// count bytes for exchange number `round`. Never a zero byte (the library
// stages up to the first one), never XON or XOFF (a port with software flow
// control would swallow them), and nothing above what dataBits can carry.
// Each round starts elsewhere, so stale bytes from an earlier round show.
std::string MakePattern(int count, int dataBits, int round);

// Bits on the wire per character: start, data, parity, stop.
int BitsPerCharacter(int dataBits, char parity, int stopBits);

#endif
