// [Dialogs] Show=no: every dialog of every call stays off the screen, its
// texts go to the log as an entry of their own where the dialog would have
// come up, and the call returns exactly as after a dismissed dialog.
#include "support/call_cases.h"
#include "support/trace_test.h"

#include "oracles/log_entries.h"
#include "settings/settings_file_fake.h"

namespace {

typedef TraceTest DialogsOff;

TEST_F(DialogsOff, EveryDialogOfEveryCallGoesToTheLogInstead) {
    int dialogCases = 0;
    for (const CallCase &c : AllCallCases()) {
        SCOPED_TRACE(c.name);
        FakeSettingsClear();
        const Observed shown = RunCallCase(c);
        if (shown.dialogs.empty()) continue;
        ++dialogCases;

        FakeSettingSet("Dialogs", "Show", "no");
        Observed off = RunCallCase(c);
        EXPECT_TRUE(off.dialogs.empty());
        // The same log with the dialogs' entries where they came up.
        std::string expected = shown.log;
        for (size_t i = shown.dialogs.size(); i-- > 0;) {
            const std::string &d = shown.dialogs[i];
            const size_t bar = d.find('|');
            expected.insert(shown.logSizeAtDialog[i], oracle::NotShownEntry(d.substr(0, bar), d.substr(bar + 1)));
        }
        EXPECT_EQ(expected, off.log);
        // Everything else as after the dismissed dialog.
        off.dialogs = shown.dialogs;
        off.log = shown.log;
        EXPECT_EQ(shown, off);
    }
    // Close, alone and inside an open; write, failed and refused; read; line status.
    EXPECT_EQ(6, dialogCases);
}

// The key is written only to turn the dialogs off: only a clear yes keeps
// them, and what is neither yes nor no is told in the log, once.
TEST_F(DialogsOff, OnlyAClearYesKeepsThemAndAnUnclearValueIsTold) {
    const CallCase *readFails = nullptr;
    for (const CallCase &c : AllCallCases())
        if (std::string(c.name) == "ReadComm32 fails") readFails = &c;
    ASSERT_NE(nullptr, readFails);
    const std::string notShown = oracle::NotShownEntry("Read Error", "Read 20 bytes");
    const std::string off = "the dialogs stay off the screen, each written to this log instead";
    const struct {
        const char *value; // nullptr: no key
        bool shown;
        bool told;
    } cases[] = {
        {nullptr, true, false},
        {"yes", true, false},
        {"ON", true, false},
        {"True", true, false},
        {"1", true, false},
        {"'yes'", true, false},
        {"no", false, false},
        {"NO", false, false},
        {"off", false, false},
        {"false", false, false},
        {"0", false, false},
        {"no ", false, false},
        {"\"no\"", false, false},
        {"", false, true},
        {"n", false, true},
        {"No.", false, true},
        {"disabled", false, true},
        {"nope", false, true},
        {"no ; keep them off", false, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value ? c.value : "no key");
        FakeSettingsClear();
        FakeSettingSet("Dialogs", "Show", c.value);
        const std::string value = c.value == nullptr ? "" : c.value;
        const std::string notice =
            c.told ? oracle::SettingNotice(kFakeSettingsPath, 2, "[Dialogs] Show", value, "is neither yes nor no", off)
                   : "";
        const Observed o = RunCallCase(*readFails);
        EXPECT_EQ(c.shown ? 1u : 0u, o.dialogs.size());
        EXPECT_EQ(notice + (c.shown ? "" : notShown), o.log);
    }
}

// The trace shows a dialog kept off as such, with the entry written for it.
TEST_F(DialogsOff, TheTraceShowsTheDialogNotShown) {
    FakeSettingSet("Dialogs", "Show", "no");
    OpenPort(1);
    StartTrace(tracePath());
    FakeDevicePush(kFakeClose, FakeFail(6));
    CloseCommParams p = {100};
    EXPECT_EQ(0, CloseComm32(&p));
    EXPECT_EQ(
        "0.000000 pid 4242 tid 7 CloseComm32 {handle=100} -> {handle=100} = 0 failed: 0x6:6 (message 6) (0 us)\r\n"
        "    dialog     \"Close Error\" title \"Close COM100\" not shown ([Dialogs] Show=no)\r\n"
        "    log entry  \"  Dialog not shown: \\\"Close Error\\\" title \\\"Close COM100\\\"\\n\"\r\n",
        CallLines());
}

} // namespace
