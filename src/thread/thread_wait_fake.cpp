#include "thread_wait.h"

#include "wait_clock.h"
#include "wait_clock_fake.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace {

const uint64_t kSliceUs = 2000;

struct Parts {
    std::mutex lock;
    std::condition_variable woken;
    std::unique_lock<std::mutex> held;
};
static_assert(sizeof(Parts) <= sizeof(ThreadWait::storage), "ThreadWait room");

Parts &Of(ThreadWait *wait) { return *reinterpret_cast<Parts *>(wait->storage); }

} // namespace

void ThreadWaitStart(ThreadWait *wait) { new (wait->storage) Parts(); }
void ThreadWaitEnd(ThreadWait *wait) { Of(wait).~Parts(); }

void ThreadWaitLock(ThreadWait *wait) {
    Parts &p = Of(wait);
    std::unique_lock<std::mutex> held(p.lock);
    p.held = std::move(held);
}

void ThreadWaitUnlock(ThreadWait *wait) { Of(wait).held.unlock(); }

void ThreadWaitFor(ThreadWait *wait, uint32_t ms) {
    Parts &p = Of(wait);
    std::unique_lock<std::mutex> held(std::move(p.held));
    if (ms == kWaitForever) {
        p.woken.wait(held);
    } else {
        // Measured on the library's clock, in slices: time a test makes pass
        // at once ends the wait, and a clock that stands moves by each
        // slice waited out, so that the wait still ends.
        const WaitDeadline deadline = DeadlineAfterMs(ms);
        for (uint64_t left = ms * 1000ull; left > 0; left = DeadlineLeftUs(deadline, WaitClockUs())) {
            const uint64_t slice = left < kSliceUs ? left : kSliceUs;
            if (p.woken.wait_for(held, std::chrono::microseconds(static_cast<int64_t>(slice))) ==
                std::cv_status::no_timeout)
                break;
            if (FakeClockStanding()) FakeClockPass(slice);
        }
    }
    p.held = std::move(held);
}

void ThreadWaitWakeAll(ThreadWait *wait) { Of(wait).woken.notify_all(); }
