// [Dialogs] Show=no in a Sevrinport.ini beside a copy of the DLL: every
// dialog of every call stays off the screen, its texts go to the log, and
// each call returns as after a dismissed dialog. The DLL beside the tests,
// with no settings file, shows them as ever.
#include "support/settings_kit.h"

#include "oracles/log_entries.h"

namespace {

const int32_t kNotAHandle = 0x7ff0;

// What a case leaves: the result, the record, the dialogs and the log.
struct Outcome {
    int32_t result;
    int32_t slots[5];
    std::vector<SeenDialog> dialogs;
    std::string log;
};

struct DialogCase {
    const char *name;
    // Makes the failing call; returns its result, the record in slots.
    int32_t (*call)(const SevrinportCalls &dll, int32_t *slots);
    const char *body;
};

int32_t CloseNotAHandle(const SevrinportCalls &dll, int32_t *s) {
    s[0] = kNotAHandle;
    return dll.CloseComm32(reinterpret_cast<CloseCommParams *>(s));
}

// The port before is closed behind the library's back, so the open's own
// close of it fails.
int32_t OpenAfterAPortClosedBehindIt(const SevrinportCalls &dll, int32_t *s) {
    OpenCommParams first = {kLoopbackPort, 0, 0, 0};
    const int32_t handle = dll.OpenComm32(&first);
    if (handle <= 0 || !CloseHandle(AsHandle(handle))) return 12345;
    s[0] = kLoopbackPort;
    return dll.OpenComm32(reinterpret_cast<OpenCommParams *>(s));
}

int32_t WriteWithNoPort(const SevrinportCalls &dll, int32_t *s) {
    s[2] = 4;
    return dll.WriteComm32(reinterpret_cast<CommIoParams *>(s));
}

int32_t ReadFromNotAHandle(const SevrinportCalls &dll, int32_t *s) {
    s[0] = kNotAHandle, s[2] = 4;
    return dll.ReadComm32(reinterpret_cast<CommIoParams *>(s));
}

int32_t QueryWithNoPort(const SevrinportCalls &dll, int32_t *s) {
    s[0] = 77;
    return dll.GetCommError32(reinterpret_cast<CommErrorParams *>(s));
}

const DialogCase kCases[] = {
    {"CloseComm32 of a handle not open", CloseNotAHandle, "Close Error"},
    {"OpenComm32 that cannot close the port before", OpenAfterAPortClosedBehindIt, "Close Error"},
    {"WriteComm32 with no port", WriteWithNoPort, "Write Error"},
    {"ReadComm32 from a handle not open", ReadFromNotAHandle, "Read Error"},
    {"GetCommError32 with no port", QueryWithNoPort, "GetCommError32 Error"},
};

} // namespace

class DialogsOffTest : public SettingsKitTest {
protected:
    void SetUp() override {
        SettingsKitTest::SetUp();
        if (HasFatalFailure()) return;
        WriteSettings("; this machine runs unattended\r\n[Dialogs]\r\nShow=no\r\n");
    }

    // The copy with the settings file beside it, or the DLL beside the tests.
    bool Load(bool fromKit) {
        library_.Unload();
        return library_.Load(fromKit ? kit_ + "\\Sevrinport.dll" : SevrinportBesideProgram());
    }

    Outcome Run(const DialogCase &c, bool fromKit) {
        Outcome o = {};
        DeleteFileA(kLogFileName);
        dialogs_.Clear();
        if (!Load(fromKit)) {
            ADD_FAILURE() << library_.error();
            return o;
        }
        for (int32_t &slot : o.slots) slot = kSentinel;
        o.result = c.call(dll(), o.slots);
        o.dialogs = dialogs_.seen();
        o.log = LogContent();
        library_.Unload();
        return o;
    }
};

TEST_F(DialogsOffTest, EveryDialogOfEveryCallGoesToTheLogInstead) {
    for (const DialogCase &c : kCases) {
        SCOPED_TRACE(c.name);
        const Outcome shown = Run(c, false);
        ASSERT_EQ(shown.dialogs.size(), 1u);
        EXPECT_EQ(shown.dialogs[0].body, c.body);

        const Outcome off = Run(c, true);
        EXPECT_TRUE(off.dialogs.empty()) << off.dialogs[0].body;
        EXPECT_EQ(off.result, shown.result);
        for (int i = 0; i < 5; ++i) EXPECT_EQ(off.slots[i], shown.slots[i]) << "slot " << i;

        // The entry stands where the dialog came up: before a write's own
        // entry, after the status entry of the line query.
        const std::string entry = oracle::NotShownEntry(c.body, shown.dialogs[0].title);
        const bool logFirst = std::string(c.body) == "GetCommError32 Error";
        EXPECT_EQ(off.log, logFirst ? shown.log + entry : entry + shown.log);
    }
}
