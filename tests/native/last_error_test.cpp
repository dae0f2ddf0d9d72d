// A last error left on the thread before a call (by the caller, or by an
// earlier call) must not be taken for the outcome of the call's own
// device operation: each judged operation starts from a cleared value.
#include "support/port_test.h"

#include <functional>

namespace {

class LastError : public PortTest {};

TEST_F(LastError, StaleValueIsNotTakenForTheCallsOwn) {
    const struct {
        const char *call;
        std::function<void()> run;
    } cases[] = {
        {"SetCommState32",
         [] {
             CommStateParams p = {9600, 0, 8, 1, kSentinel};
             EXPECT_NE(0, SetCommState32(&p));
             EXPECT_FALSE(LogFileExists());
         }},
        {"WriteComm32",
         [] {
             CommIoParams p = {0, 0, 4, kSentinel, kSentinel};
             EXPECT_EQ(4, WriteComm32(&p));
             EXPECT_EQ(kSentinel, p.error);
             EXPECT_EQ(0, g_portContext.writeFailures);
         }},
        {"ReadComm32",
         [] {
             FakeDeviceFeed("ab", 2);
             CommIoParams p = {100, 0, 4, kSentinel, kSentinel};
             EXPECT_EQ(2, ReadComm32(&p));
             EXPECT_EQ(kSentinel, p.error);
         }},
        {"GetCommError32, query refused without a code",
         [] {
             FakeDevicePush(kFakeLineStatus, FakeFail(0));
             CommErrorParams p = {1, kSentinel, kSentinel, kSentinel};
             EXPECT_EQ(0, GetCommError32(&p));
             EXPECT_EQ(0, p.errors);
             EXPECT_FALSE(LogFileExists());
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.call);
        ResetLibraryState();
        OpenCommParams open = {1, 0, 0, 0};
        ASSERT_EQ(100, OpenComm32(&open));
        SetThreadLastError(1234);
        c.run();
        EXPECT_EQ(0, g_dialogRecorder.count);
    }
}

} // namespace
