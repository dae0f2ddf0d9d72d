// Failure reporting for the fuzz harness. A broken invariant aborts, which
// the fuzzer records as a crash with its input.
#ifndef SEVRINPORT_FUZZ_FUZZ_CHECKS_H
#define SEVRINPORT_FUZZ_FUZZ_CHECKS_H

#include <stdio.h>
#include <stdlib.h>

#define FUZZ_CHECK(cond, what)                                                                                         \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            fprintf(stderr, "invariant broken: %s (%s) at %s:%d\n", what, #cond, __FILE__, __LINE__);                  \
            abort();                                                                                                   \
        }                                                                                                              \
    } while (0)

#endif
