#include "thread_wait.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

namespace {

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
        p.woken.wait_for(held, std::chrono::milliseconds(ms));
    }
    p.held = std::move(held);
}

void ThreadWaitWakeAll(ThreadWait *wait) { Of(wait).woken.notify_all(); }

uint64_t ThreadClockUs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}
