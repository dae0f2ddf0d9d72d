// A lock and a wake-up for a device whose calls wait on what another
// thread does: a read that waits for the bytes a write will send, a close
// that ends a waiting read. The lock is never held across a wait.
//
// thread_wait_win32.cpp implements it with a critical section and an event
// (on every Windows the DLL loads on), thread_wait_fake.cpp with the C++
// library's mutex and condition variable for the native tests, which run
// real threads.
#ifndef SEVRINPORT_THREAD_THREAD_WAIT_H
#define SEVRINPORT_THREAD_THREAD_WAIT_H

#include "wait_clock.h"

#include <stdint.h>

// A wait without end: what a deadline without end leaves to wait.
const uint32_t kWaitForever = kNoDeadlineMs;

// Room for either side's objects, in place: nothing is allocated.
struct ThreadWait {
    alignas(8) unsigned char storage[160];
};

void ThreadWaitStart(ThreadWait *wait);
void ThreadWaitEnd(ThreadWait *wait);
void ThreadWaitLock(ThreadWait *wait);
void ThreadWaitUnlock(ThreadWait *wait);
// Called with the lock held: lets it go, waits until woken or ms have
// passed on the library's clock (wait_clock.h; kWaitForever: no limit),
// and takes it again. It may return early;
// the caller checks again what it waits for.
void ThreadWaitFor(ThreadWait *wait, uint32_t ms);
// Called with the lock held: every waiter goes on.
void ThreadWaitWakeAll(ThreadWait *wait);

#endif
