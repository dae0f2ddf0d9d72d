// The executable's own malloc family takes precedence over the C library's
// and forwards to glibc's internal entry points; operator new of libstdc++
// calls malloc, so it is counted as well.
#include "allocation_counter.h"

#include <stddef.h>

extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *block);
}

static volatile uint64_t g_allocations = 0;

uint64_t AllocationCount() { return g_allocations; }

extern "C" void *malloc(size_t size) {
    ++g_allocations;
    return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size) {
    ++g_allocations;
    return __libc_calloc(count, size);
}

extern "C" void *realloc(void *block, size_t size) {
    ++g_allocations;
    return __libc_realloc(block, size);
}

extern "C" void *memalign(size_t alignment, size_t size) {
    ++g_allocations;
    return __libc_memalign(alignment, size);
}

extern "C" void *aligned_alloc(size_t alignment, size_t size) {
    ++g_allocations;
    return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void **block, size_t alignment, size_t size) {
    ++g_allocations;
    void *p = __libc_memalign(alignment, size);
    if (p == NULL) return 12; // ENOMEM
    *block = p;
    return 0;
}

extern "C" void free(void *block) { __libc_free(block); }
