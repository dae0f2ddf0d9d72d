#include "wait_clock_fake.h"

#include "wait_clock.h"

#include <chrono>
#include <mutex>

namespace {

std::mutex g_lock;
bool g_standing = false;
uint64_t g_standingUs = 0; // the reading while it stands
int64_t g_offsetUs = 0;    // added to the steady clock while it runs

uint64_t SteadyUs() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
}

uint64_t Reading() { return g_standing ? g_standingUs : SteadyUs() + static_cast<uint64_t>(g_offsetUs); }

} // namespace

uint64_t WaitClockUs() {
    const std::lock_guard<std::mutex> held(g_lock);
    return Reading();
}

void FakeClockStand() {
    const std::lock_guard<std::mutex> held(g_lock);
    g_standingUs = Reading();
    g_standing = true;
}

void FakeClockRun() {
    const std::lock_guard<std::mutex> held(g_lock);
    if (!g_standing) return;
    g_offsetUs = static_cast<int64_t>(g_standingUs - SteadyUs());
    g_standing = false;
}

bool FakeClockStanding() {
    const std::lock_guard<std::mutex> held(g_lock);
    return g_standing;
}

void FakeClockPass(uint64_t us) {
    const std::lock_guard<std::mutex> held(g_lock);
    if (g_standing) {
        g_standingUs += us;
    } else {
        g_offsetUs += static_cast<int64_t>(us);
    }
}
