// Every wait of the library ends by one clock: a deadline taken when its
// call began, measured on that clock. With the clock standing still, each
// waiting kind's wait is seen to end exactly when its budget is spent, and
// not when one of its wakes would restart it. (The network's own deadlines
// are scripted the same way by its tests, through the socket double.)
#include "support/port_test.h"
#include "support/replay_test.h"

#include "loop/loop_device.h"
#include "settings/settings_file_fake.h"
#include "thread/wait_clock.h"
#include "thread/wait_clock_fake.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

using oracle::Recording;

namespace {

const uint64_t kSecondUs = 1000000;

// Lets a waiting thread reach its wait: the clock stands, so this costs it
// nothing but a few slices.
void LetItWait() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }

// A call on a thread of its own, which the test waits for a few real
// seconds at most: a wait that would never end is ended by `release` (a
// close), and fails the test instead of hanging it.
class WaitingCall {
public:
    explicit WaitingCall(std::function<void()> call)
        : thread_([this, call] {
              call();
              done_ = true;
          }) {}
    void Join(const std::function<void()> &release) {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done_ && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (!done_) {
            ADD_FAILURE() << "the wait did not end when its budget was spent";
            release();
        }
        thread_.join();
    }

private:
    std::atomic<bool> done_{false};
    std::thread thread_;
};

// What a wait's end is held to: its budget spent on the clock, and less
// than the millisecond a wait is rounded up to past it.
void ExpectEndedAtBudget(uint64_t startUs, uint64_t budgetUs) {
    const uint64_t spent = WaitClockUs() - startUs;
    EXPECT_GE(spent, budgetUs);
    EXPECT_LT(spent, budgetUs + 1000);
}

} // namespace

TEST(WaitDeadline, WhatIsLeftOfABudget) {
    const struct {
        uint32_t budgetMs;
        uint64_t nowUs; // the start is at 1 s
        uint64_t leftUs;
        uint32_t leftMs; // rounded up: a wait never ends before its time
    } cases[] = {
        {250, 1 * kSecondUs, 250000, 250},
        {250, 1 * kSecondUs + 1, 249999, 250},
        {250, 1 * kSecondUs + 249001, 999, 1},
        {250, 1 * kSecondUs + 250000, 0, 0},
        {250, 9 * kSecondUs, 0, 0},
        {250, 1 * kSecondUs - 1, 0, 0}, // a clock that stepped back: spent, never a wait of ages
        {0, 1 * kSecondUs, 0, 0},
        {0xfffffffeu, 1 * kSecondUs, 0xfffffffeull * 1000, 0xfffffffeu},
        {kNoDeadlineMs, 9 * kSecondUs, kNoDeadlineUs, kNoDeadlineMs}, // a time-out of none never ends
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.budgetMs) + " ms at " + std::to_string(c.nowUs));
        const WaitDeadline d = DeadlineFrom(kSecondUs, c.budgetMs);
        EXPECT_EQ(c.leftUs, DeadlineLeftUs(d, c.nowUs));
        EXPECT_EQ(c.leftMs, WaitMsFor(DeadlineLeftUs(d, c.nowUs)));
    }
    const WaitDeadline none = NoDeadline();
    EXPECT_EQ(kNoDeadlineUs, DeadlineLeftUs(none, ~0ull - 1));
    EXPECT_EQ(kNoDeadlineMs, DeadlineLeftMs(none));
    EXPECT_FALSE(DeadlinePassed(none));
}

class LoopDeadline : public PortTest {
protected:
    void SetUp() override {
        PortTest::SetUp();
        FakeSettingsClear();
        CloseLoopPorts();
        FakeSettingSet("Ports", "COM7", "loop://?read_timeout_ms=5000");
    }
    void TearDown() override {
        CloseLoopPorts();
        FakeSettingsClear();
        PortTest::TearDown();
    }
};

// A read of 10 bytes, given 3 by another thread two seconds in, ends with
// those 3 at five seconds from its start: the bytes' wake does not start
// its time-out again.
TEST_F(LoopDeadline, AReadEndsFiveSecondsFromItsStartWhateverWokeIt) {
    OpenCommParams open = {7, 0, 0, 0};
    const int32_t handle = OpenComm32(&open);
    ASSERT_GT(handle, 0);
    FakeClockStand();
    const uint64_t start = WaitClockUs();
    int32_t result = -2;
    WaitingCall reader([&] {
        CommIoParams io = {handle, 0, 10, 0, 0};
        result = ReadComm32(&io);
    });
    LetItWait();
    FakeClockPass(2 * kSecondUs);
    WriteBuff32("abc");
    CommIoParams write = {handle, 0, 3, 0, 0};
    EXPECT_EQ(3, WriteComm32(&write));
    LetItWait();
    FakeClockPass(2 * kSecondUs + 800000);
    reader.Join([handle] {
        CloseCommParams close = {handle};
        CloseComm32(&close);
    });
    EXPECT_EQ(3, result);
    ExpectEndedAtBudget(start, 5 * kSecondUs);
}

class ReplayDeadline : public ReplayTest {
protected:
    void SetUp() override {
        ReplayTest::SetUp();
        FakeClockStand();
    }
};

// A read whose answer is not yet due (its request was never sent) ends
// empty at its time-out.
TEST_F(ReplayDeadline, AReadNotYetAnsweredEndsAtItsTimeOut) {
    Recording r;
    r.Open(7, 96).Write("W\r").Read("12.5 kg\r\n", 64).Close(96);
    ASSERT_EQ(0u, Open(r, "read_timeout_ms=5000"));
    const uint64_t start = WaitClockUs();
    Moved read = {};
    WaitingCall reader([&] { read = Read(64); });
    LetItWait();
    FakeClockPass(4 * kSecondUs + 900000);
    reader.Join([this] { Close(); });
    EXPECT_EQ(1, read.ok);
    EXPECT_EQ("", read.bytes);
    ExpectEndedAtBudget(start, 5 * kSecondUs);
}

// With timing=recorded, an answer recorded 30 s after the one before it
// comes when those 30 s have passed on the clock.
TEST_F(ReplayDeadline, ARecordedGapIsKeptOnTheClock) {
    Recording r;
    r.Open(7, 96).Write("S\r").At(10000).Read("1", 1).At(30010000).Read("2", 1).Close(96);
    ASSERT_EQ(0u, Open(r, "timing=recorded"));
    Write("S\r");
    ASSERT_EQ("1", Read(1).bytes);
    const uint64_t start = WaitClockUs();
    Moved read = {};
    WaitingCall reader([&] { read = Read(1); });
    LetItWait();
    FakeClockPass(29 * kSecondUs + 900000);
    reader.Join([this] { Close(); });
    EXPECT_EQ("2", read.bytes);
    const uint64_t spent = WaitClockUs() - start;
    EXPECT_GE(spent, 29 * kSecondUs + 990000);
    EXPECT_LT(spent, 30 * kSecondUs + 1000);
}
