// Counts heap allocations made by anything in the process, so the driver
// can tell whether a run of calls touched the heap at all.
#ifndef SEVRINPORT_BENCH_ALLOCATION_COUNTER_H
#define SEVRINPORT_BENCH_ALLOCATION_COUNTER_H

#include <stdint.h>

// Allocations (malloc, calloc, realloc, aligned forms; operator new lands
// in malloc) since the process started.
uint64_t AllocationCount();

#endif
