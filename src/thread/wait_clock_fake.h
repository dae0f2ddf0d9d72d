// The library's clock in the native tests. It runs with the steady clock,
// or stands still for a test that scripts time: then it moves only as a
// test double's wait passes time at once (a socket whose peer says
// nothing, a ThreadWait that waits out a slice) and as a test makes it
// pass, so that a deadline's end can be seen to the microsecond.
#ifndef SEVRINPORT_THREAD_WAIT_CLOCK_FAKE_H
#define SEVRINPORT_THREAD_WAIT_CLOCK_FAKE_H

#include <stdint.h>

// Stops the clock where it is; FakeClockRun starts it again from there.
// Neither moves it back.
void FakeClockStand();
void FakeClockRun();
bool FakeClockStanding();
// Moves the clock `us` microseconds on at once, for every thread; a
// thread waiting on a ThreadWait sees it within a few milliseconds.
void FakeClockPass(uint64_t us);

#endif
