// What the parity slot must become, written from the documented behaviour
// and not from the library's code: a code 0..4 stays, the letters N O E M S
// in either case become their codes, and every other value means none.
#ifndef SEVRINPORT_TESTS_ORACLES_PARITY_H
#define SEVRINPORT_TESTS_ORACLES_PARITY_H

#include <stdint.h>

namespace oracle {

// 0 none, 1 odd, 2 even, 3 mark, 4 space: the platform's own parity codes.
inline int32_t ParityCode(uint32_t value) {
    static const struct {
        uint32_t value;
        int32_t code;
    } kKnown[] = {{0, 0},   {1, 1},   {2, 2},   {3, 3},   {4, 4},   {'N', 0}, {'n', 0}, {'O', 1},
                  {'o', 1}, {'E', 2}, {'e', 2}, {'M', 3}, {'m', 3}, {'S', 4}, {'s', 4}};
    for (const auto &k : kKnown)
        if (k.value == value) return k.code;
    return 0;
}

// The letter the mode string carries for a code.
inline char ParityLetter(int32_t code) { return "noems"[code >= 0 && code <= 4 ? code : 0]; }

} // namespace oracle

#endif
