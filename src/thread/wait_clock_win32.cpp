// The performance counter, in microseconds; the tick count where a machine
// has none (it wraps after 49.7 days, which a deadline reads as spent).
#include "wait_clock.h"

#include <windows.h>

uint64_t WaitClockUs() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER now;
    if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&now) || frequency.QuadPart == 0)
        return static_cast<uint64_t>(GetTickCount()) * 1000;
    const uint64_t ticks = static_cast<uint64_t>(now.QuadPart);
    const uint64_t perSecond = static_cast<uint64_t>(frequency.QuadPart);
    return ticks / perSecond * 1000000 + ticks % perSecond * 1000000 / perSecond;
}
