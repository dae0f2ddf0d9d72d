// The one clock every wait of the library reads, and the deadline a call
// waits by: when the call began, its budget, and what is left of it. The
// network, the loop and the replay each measure their time-outs with it,
// so a fix to the arithmetic, or a test that makes time pass, reaches all
// of them. It lives in this room, below every kind of device, because the
// network link the port checker links without them waits by it too.
//
// wait_clock_win32.cpp reads the performance counter; wait_clock_fake.cpp
// reads the steady clock plus whatever time a test made pass at once.
#ifndef SEVRINPORT_THREAD_WAIT_CLOCK_H
#define SEVRINPORT_THREAD_WAIT_CLOCK_H

#include <stdint.h>

// Microseconds, only ever forward.
uint64_t WaitClockUs();
// The same clock in milliseconds, wrapping: for readings compared by
// subtraction.
inline uint32_t WaitClockMs() { return static_cast<uint32_t>(WaitClockUs() / 1000); }

const uint64_t kNoDeadlineUs = 0xffffffffffffffffull;
// What DeadlineLeftMs gives for a deadline without end.
const uint32_t kNoDeadlineMs = 0xffffffffu;

struct WaitDeadline {
    uint64_t startUs;
    uint64_t budgetUs; // kNoDeadlineUs: no end
};

// A budget of `budgetMs` from `startUs`, a reading of the clock taken when
// the call began; a budget of kNoDeadlineMs has no end, as a time-out of
// "none" is written in milliseconds.
inline WaitDeadline DeadlineFrom(uint64_t startUs, uint32_t budgetMs) {
    return WaitDeadline{startUs, budgetMs == kNoDeadlineMs ? kNoDeadlineUs : static_cast<uint64_t>(budgetMs) * 1000};
}
inline WaitDeadline DeadlineAfterMs(uint32_t budgetMs) { return DeadlineFrom(WaitClockUs(), budgetMs); }
inline WaitDeadline NoDeadline() { return WaitDeadline{WaitClockUs(), kNoDeadlineUs}; }

// What is left at `nowUs`: 0 once spent, kNoDeadlineUs without end. A
// reading before the start (a clock that stepped back) spends it all.
inline uint64_t DeadlineLeftUs(const WaitDeadline &d, uint64_t nowUs) {
    if (d.budgetUs == kNoDeadlineUs) return kNoDeadlineUs;
    const uint64_t spent = nowUs - d.startUs;
    return nowUs < d.startUs || spent >= d.budgetUs ? 0 : d.budgetUs - spent;
}

inline bool DeadlinePassed(const WaitDeadline &d) { return DeadlineLeftUs(d, WaitClockUs()) == 0; }

// Microseconds as whole milliseconds to wait, rounded up so that a wait
// never ends before what it waits for is due: kNoDeadlineMs stays it.
inline uint32_t WaitMsFor(uint64_t us) {
    if (us == kNoDeadlineUs) return kNoDeadlineMs;
    const uint64_t ms = us / 1000 + (us % 1000 != 0 ? 1 : 0);
    return ms < kNoDeadlineMs ? static_cast<uint32_t>(ms) : kNoDeadlineMs - 1;
}

// What is left now in whole milliseconds: 0 once spent, kNoDeadlineMs
// without end.
inline uint32_t DeadlineLeftMs(const WaitDeadline &d) { return WaitMsFor(DeadlineLeftUs(d, WaitClockUs())); }

#endif
