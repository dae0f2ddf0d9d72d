// A lock for a few instructions' work on shared state, never held across a
// wait: a thread that finds it taken yields and tries again. Free when
// zeroed, so a table cleared with memset needs no set-up, and built on the
// compiler's atomic operations, so it imports nothing from the platform.
#ifndef SEVRINPORT_THREAD_SPIN_LOCK_H
#define SEVRINPORT_THREAD_SPIN_LOCK_H

#include "thread_pause.h"

#include <stdint.h>

struct SpinLock {
    int32_t taken;
};

// True when this thread now holds it; never waits.
inline bool SpinLockTry(SpinLock *lock) { return __atomic_exchange_n(&lock->taken, 1, __ATOMIC_ACQUIRE) == 0; }
inline void SpinLockTake(SpinLock *lock) {
    while (!SpinLockTry(lock)) ThreadPause(0);
}
inline void SpinLockGive(SpinLock *lock) { __atomic_store_n(&lock->taken, 0, __ATOMIC_RELEASE); }

// Holds a lock for a scope.
class SpinLockHeld {
public:
    explicit SpinLockHeld(SpinLock *lock) : lock_(lock) { SpinLockTake(lock_); }
    ~SpinLockHeld() { SpinLockGive(lock_); }
    SpinLockHeld(const SpinLockHeld &) = delete;
    SpinLockHeld &operator=(const SpinLockHeld &) = delete;

private:
    SpinLock *lock_;
};

#endif
