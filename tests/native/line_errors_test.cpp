// GetCommError32 against the device double.
#include "support/port_test.h"

#include <limits.h>
#include <stdio.h>

#include <string>

namespace {

typedef PortTest LineErrors;

const uint32_t kFrameError = 0x0008;   // CE_FRAME
const uint32_t kOverrunError = 0x0002; // CE_OVERRUN

TEST_F(LineErrors, OutcomesOfTheQuery) {
    const struct {
        const char *what;
        FakeOutcome outcome;
        int32_t result; // also what ok holds
        int32_t errors;
        int32_t inQueue;
        const char *text; // nullptr: nothing shown or logged
    } cases[] = {
        {"clean line", FakeSucceed(), 1, 0, 7, nullptr},
        {"frame and overrun errors", FakeOutcome{1, 0, 0, kFrameError | kOverrunError}, 1, 0x000A, 7, nullptr},
        {"success with a stray last error", FakeOutcome{1, 5, 0, kFrameError}, 1, 0x0008, 7, nullptr},
        {"failure with a code", FakeFail(6), 0, 6, 0, "  GetCommError error = 0x6:6; ID=42:100\n"},
        {"failure with a large code", FakeFail(0x80070005u), 0, static_cast<int32_t>(0x80070005u), 0,
         "  GetCommError error = 0x80070005:-2147024891; ID=42:100\n"},
        {"failure without a last error", FakeFail(0), 0, 0, 0, nullptr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ResetLibraryState();
        remove("Sevrinport.txt");
        OpenPort(1);
        g_fakeDevice.inQueue = 7;
        FakeDevicePush(kFakeLineStatus, c.outcome);

        CommErrorParams p = {42, kSentinel, kSentinel, kSentinel};
        EXPECT_EQ(c.result, GetCommError32(&p));
        EXPECT_EQ(42, p.id);
        EXPECT_EQ(c.result, p.ok);
        EXPECT_EQ(c.errors, p.errors);
        EXPECT_EQ(c.inQueue, p.inQueue);
        if (c.text == nullptr) {
            EXPECT_EQ(0, g_dialogRecorder.count);
            EXPECT_FALSE(LogFileExists());
        } else {
            std::string entry(c.text);
            entry.insert(entry.size() - 1, "\r");
            EXPECT_EQ(entry, ReadLogFile());
            ASSERT_EQ(1, g_dialogRecorder.count);
            EXPECT_STREQ("GetCommError32 Error", g_dialogRecorder.dialogs[0].body);
            EXPECT_STREQ(c.text, g_dialogRecorder.dialogs[0].title);
        }
    }
}

std::string LogAtDialog;
void CaptureLogAtDialog(const char *, const char *) { LogAtDialog = ReadLogFile(); }

TEST_F(LineErrors, EntryIsOnDiskBeforeTheDialogAppears) {
    g_dialogRecorder.onShow = CaptureLogAtDialog;
    FakeDevicePush(kFakeLineStatus, FakeFail(6));
    CommErrorParams p = {3, 0, 0, 0};
    EXPECT_EQ(0, GetCommError32(&p));

    ASSERT_EQ(1, g_dialogRecorder.count);
    EXPECT_EQ("  GetCommError error = 0x6:6; ID=3:-1\r\n", LogAtDialog);
}

// The record's id names the port in the text only; the query always goes
// to the context's handle.
TEST_F(LineErrors, IdChangesOnlyTheText) {
    OpenPort(1);
    FakeDeviceSetDefault(kFakeLineStatus, FakeFail(6));
    const int32_t ids[] = {101, -7, INT_MIN};
    const char *titles[] = {
        "  GetCommError error = 0x6:6; ID=101:100\n",
        "  GetCommError error = 0x6:6; ID=-7:100\n",
        "  GetCommError error = 0x6:6; ID=-2147483648:100\n",
    };
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(ids[i]);
        CommErrorParams p = {ids[i], kSentinel, kSentinel, kSentinel};
        EXPECT_EQ(0, GetCommError32(&p));
        EXPECT_EQ(6, p.errors);
        const FakeCall &query = g_fakeDevice.calls[g_fakeDevice.callCount - 1];
        EXPECT_EQ(kFakeLineStatus, query.op);
        EXPECT_EQ(100, query.handle);
        EXPECT_STREQ(titles[i], g_dialogRecorder.dialogs[i].title);
    }
    EXPECT_EQ(std::string("  GetCommError error = 0x6:6; ID=101:100\r\n"
                          "  GetCommError error = 0x6:6; ID=-7:100\r\n"
                          "  GetCommError error = 0x6:6; ID=-2147483648:100\r\n"),
              ReadLogFile());

    // A successful query of the same port, asked with another id.
    FakeDeviceSetDefault(kFakeLineStatus, FakeSucceed());
    g_fakeDevice.inQueue = 5;
    CommErrorParams p = {555, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(1, GetCommError32(&p));
    EXPECT_EQ(100, g_fakeDevice.calls[g_fakeDevice.callCount - 1].handle);
    EXPECT_EQ(5, p.inQueue);
    EXPECT_EQ(0, p.errors);
}

} // namespace
