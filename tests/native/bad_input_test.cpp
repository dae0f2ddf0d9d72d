// Inputs a caller should never pass, and some it may: handles, parity
// values and null addresses at and beyond their ends. Each must give its
// clear result, touch only what its call owns, and never crash. (The ends
// of port numbers and counts sit with the rest of opening and transfers.)
#include "support/port_test.h"

#include "diag/log_entry.h"
#include "oracles/parity.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

namespace {

const uint32_t kErrorInvalidHandle = 6;
const int32_t kUnset = 0x5EA5EA5E; // a slot value no call would write

// Each test runs in a scratch directory of its own (the log goes to the
// current one) and starts from a freshly loaded library; cases in a loop
// start afresh with FreshLoad.
class BadInput : public PortTest {
protected:
    static void FreshLoad() {
        ResetLibraryState();
        unlink(kLogFileName);
    }

    static int32_t Open(int32_t port) {
        OpenCommParams p = {port, kUnset, kUnset, kUnset};
        return OpenComm32(&p);
    }

    static void ExpectOneDialog(const char *body, const std::string &title) {
        ASSERT_EQ(1, g_dialogRecorder.count);
        EXPECT_STREQ(body, g_dialogRecorder.dialogs[0].body);
        EXPECT_EQ(title, g_dialogRecorder.dialogs[0].title);
    }
};

// Handles a caller may hand back wrongly, answered as the platform does:
// closing the current-process pseudo handle (-1) has no effect and
// succeeds; every other bogus handle is refused as invalid.
struct HandleRow {
    const char *name;
    std::function<int32_t()> prepare; // opens what the row needs, returns the handle to pass
    bool closeSucceeds;
};

const HandleRow kHandleRows[] = {
    {"zero", [] { return 0; }, false},
    {"minus one", [] { return -1; }, true},
    {"already closed",
     [] {
         OpenCommParams o = {1, 0, 0, 0};
         const int32_t h = OpenComm32(&o);
         CloseCommParams c = {h};
         CloseComm32(&c);
         return h;
     },
     false},
    {"made up", [] { return 4660; }, false},
};

TEST_F(BadInput, CloseTakesAnyHandleAndAlwaysForgetsThePort) {
    for (const HandleRow &row : kHandleRows) {
        SCOPED_TRACE(row.name);
        FreshLoad();
        const int32_t handle = row.prepare();
        ASSERT_GT(Open(2), 0); // the context's own port, forgotten by any close
        DialogRecorderReset();
        const int closesBefore = FakeDeviceCalls(kFakeClose);
        FakeDevicePush(kFakeClose, row.closeSucceeds ? FakeSucceed() : FakeFail(kErrorInvalidHandle));

        CloseCommParams p = {handle};
        const int32_t result = CloseComm32(&p);
        EXPECT_EQ(handle, p.handle);
        ASSERT_EQ(closesBefore + 1, FakeDeviceCalls(kFakeClose));
        EXPECT_EQ(handle, g_fakeDevice.calls[g_fakeDevice.callCount - 1].handle);
        EXPECT_EQ(-1, g_portContext.handle);
        if (row.closeSucceeds) {
            EXPECT_NE(0, result);
            EXPECT_EQ(0, g_dialogRecorder.count);
        } else {
            EXPECT_EQ(0, result);
            ExpectOneDialog("Close Error", "Close COM" + std::to_string(handle));
        }
        EXPECT_FALSE(LogFileExists());
    }
}

TEST_F(BadInput, ReadUsesTheGivenHandleAndReportsItsRefusal) {
    for (const HandleRow &row : kHandleRows) {
        SCOPED_TRACE(row.name);
        FreshLoad();
        const int32_t handle = row.prepare();
        const int32_t own = Open(2);
        ASSERT_GT(own, 0);
        DialogRecorderReset();
        const unsigned char waiting[] = {'x', 'y', 'z'};
        FakeDeviceFeed(waiting, sizeof waiting);
        FakeDevicePush(kFakeRead, FakeOutcome{0, kErrorInvalidHandle, 0, 0});

        CommIoParams p = {handle, kUnset, 5, kUnset, kUnset};
        EXPECT_EQ(-1, ReadComm32(&p));
        ASSERT_EQ(1, FakeDeviceCalls(kFakeRead));
        EXPECT_EQ(handle, g_fakeDevice.calls[g_fakeDevice.callCount - 1].handle);
        EXPECT_EQ(0, p.transferred);
        EXPECT_EQ(static_cast<int32_t>(kErrorInvalidHandle), p.error);
        EXPECT_EQ(kUnset, p.reserved1);
        ExpectOneDialog("Read Error", "Read 5 bytes");
        EXPECT_EQ(own, g_portContext.handle); // a read leaves the context's port alone
        EXPECT_FALSE(LogFileExists());
    }
}

// The normalisation as the caller sees it: every value of the low range,
// the letter codes with high bits set, and the ends of the 32-bit range.
TEST_F(BadInput, ParityOfAnyValueNormalisesToACode) {
    std::vector<uint32_t> values;
    for (uint32_t v = 0; v <= 0x1FF; ++v) values.push_back(v);
    for (uint32_t v : {0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu, 0xFFFFFFFEu, 0xFFFFFF45u, 0x00010045u, 0x45000000u})
        values.push_back(v);

    int wrong = 0;
    for (uint32_t value : values) {
        const int32_t code = oracle::ParityCode(value);
        int32_t slot;
        memcpy(&slot, &value, sizeof slot);
        CommStateParams p = {9600, slot, 8, 1, kUnset};
        EXPECT_NE(0, SetCommState32(&p));
        const std::string mode =
            std::string("COM-1: baud=9600 parity=") + oracle::ParityLetter(code) + " data=8 stop=1";
        const bool right = p.parity == code && mode == g_fakeDevice.parsedMode && p.status == 0 && p.baudRate == 9600 &&
                           p.dataBits == 8 && p.stopBits == 1;
        if (!right && ++wrong <= 10)
            ADD_FAILURE() << "parity 0x" << std::hex << value << ": slot " << std::dec << p.parity << ", mode \""
                          << g_fakeDevice.parsedMode << "\", status " << p.status;
    }
    EXPECT_EQ(0, wrong) << "values normalised wrongly";
    EXPECT_FALSE(LogFileExists());
}

// A null address: the call's failure value, and nothing read, written,
// shown or logged.
TEST_F(BadInput, NullAddressesTouchNothing) {
    const struct {
        const char *name;
        std::function<int32_t()> call;
        int32_t result;
    } rows[] = {
        {"OpenComm32", [] { return OpenComm32(nullptr); }, -1},
        {"CloseComm32", [] { return CloseComm32(nullptr); }, 0},
        {"SetCommState32", [] { return SetCommState32(nullptr); }, 0},
        {"WriteBuff32", [] { return WriteBuff32(nullptr); }, 0},
        {"WriteComm32", [] { return WriteComm32(nullptr); }, -1},
        {"ReadComm32", [] { return ReadComm32(nullptr); }, -1},
        {"ReadBuff32", [] { return ReadBuff32(nullptr); }, 0},
        {"GetCommError32", [] { return GetCommError32(nullptr); }, 0},
    };
    for (const auto &row : rows) {
        // As loaded, with no port, and with something in every part of the
        // context, so any change shows.
        for (const bool filled : {false, true}) {
            SCOPED_TRACE(std::string(row.name) + (filled ? ", context filled" : ", as loaded"));
            FreshLoad();
            if (filled) {
                ASSERT_EQ(100, Open(4));
                WriteBuff32("staged");
                const unsigned char waiting[] = {'r', 'e', 'a', 'd'};
                FakeDeviceFeed(waiting, sizeof waiting);
                CommIoParams r = {100, 0, 4, 0, 0};
                ASSERT_EQ(4, ReadComm32(&r));
                g_portContext.writeFailures = 2;
                FillMessageBuffer("message before");
            }
            const PortContext before = g_portContext;
            const int callsBefore = g_fakeDevice.callCount;

            EXPECT_EQ(row.result, row.call());
            EXPECT_EQ(0, memcmp(&before, &g_portContext, sizeof before));
            EXPECT_EQ(callsBefore, g_fakeDevice.callCount);
            EXPECT_EQ(0, g_dialogRecorder.count);
            EXPECT_FALSE(LogFileExists());
        }
    }
}

} // namespace
