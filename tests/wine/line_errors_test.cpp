// GetCommError32: line errors and the input queue of the context's port.
#include "support/sevrinport_fixture.h"

#include "oracles/log_entries.h"

typedef SevrinportTest LineErrorsTest;

TEST_F(LineErrorsTest, WithNoPortTheFailureIsLoggedBeforeTheDialog) {
    std::string logAtDialog = "(no dialog)";
    dialogs_.set_on_show([&](const SeenDialog &) { logAtDialog = LogContent(); });

    CommErrorParams params = {42, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(dll().GetCommError32(&params), 0);
    const DWORD code = Spy().lineQueryLastError;
    ASSERT_NE(code, 0u) << "the query on no port did not fail";
    EXPECT_EQ(Spy().lineQueryHandle, INVALID_HANDLE_VALUE);
    EXPECT_EQ(params.id, 42);
    EXPECT_EQ(params.ok, 0);
    EXPECT_EQ(params.errors, static_cast<int32_t>(code));
    EXPECT_EQ(params.inQueue, 0);

    const std::string title = oracle::LineQueryText(code, 42, -1);
    const std::string entry = oracle::LineQueryEntry(code, 42, -1);
    EXPECT_EQ(LogContent(), entry);
    EXPECT_EQ(logAtDialog, entry) << "the entry was not on disk when the dialog appeared";
    ASSERT_EQ(dialogs_.seen().size(), 1u);
    EXPECT_EQ(dialogs_.seen()[0].body, "GetCommError32 Error");
    EXPECT_EQ(dialogs_.seen()[0].title, title);
}

TEST_F(LineErrorsTest, ReportsTheQueueAndAClearedMask) {
    ScopedHandle farEnd(OpenPortDirectly(kCableFarPort));
    ASSERT_TRUE(farEnd.valid());
    ASSERT_TRUE(ResetLine(farEnd.get()));
    const int32_t handle = OpenThroughLibrary(kCablePort);
    ASSERT_GT(handle, 0);
    ASSERT_TRUE(SendBytes(farEnd.get(), "12345", 5));
    ASSERT_TRUE(WaitForInputQueue(AsHandle(handle), 5, 2000));

    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        // The id is the caller's label only; the context's port is queried.
        CommErrorParams params = {0x7777, kSentinel, kSentinel, kSentinel};
        EXPECT_NE(dll().GetCommError32(&params), 0);
        EXPECT_NE(params.ok, 0);
        EXPECT_EQ(params.inQueue, 5);
        EXPECT_EQ(params.errors, 0);
        EXPECT_EQ(Spy().lineQueryHandle, AsHandle(handle));
    }
    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_FALSE(FileExists(kLogFileName));
    EXPECT_NE(CloseThroughLibrary(handle), 0);
}
