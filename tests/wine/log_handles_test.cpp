// Each log entry opens the file and closes it again. A missing close shows
// in no entry's text, only in the handles the process holds, until the
// runtime runs out of descriptors and entries are silently lost.
#include "support/process_usage.h"
#include "support/sevrinport_fixture.h"

namespace {

const int kSettingsEntries = 200;

size_t LinesIn(const std::string &text) {
    size_t n = 0;
    for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
    return n;
}

} // namespace

class LogHandlesTest : public SevrinportTest {
protected:
    // With no port: a rejected mode string, a write failure (three per load
    // are logged) and a failed line query each append one entry.
    void SettingsEntry() {
        CommStateParams state = {9600, 0, 8, 1, kSentinel};
        dll().SetCommState32(&state);
    }
    void WriteEntry() {
        CommIoParams io = {0, kSentinel, 1, kSentinel, kSentinel};
        dll().WriteComm32(&io);
    }
    void LineEntry() {
        CommErrorParams line = {1, kSentinel, kSentinel, kSentinel};
        dll().GetCommError32(&line);
    }
};

TEST_F(LogHandlesTest, EntriesOfEveryKindLeaveNoHandleOpen) {
    // One of each first, so that what the platform sets up for good on
    // first use (the dialog's window station, say) is in both counts.
    SettingsEntry();
    WriteEntry();
    LineEntry();
    const int before = CountOpenHandles();

    for (int i = 0; i < kSettingsEntries; ++i) SettingsEntry();
    WriteEntry();
    WriteEntry();
    LineEntry();
    LineEntry();

    EXPECT_EQ(CountOpenHandles(), before) << "log entries left handles open";
    EXPECT_EQ(LinesIn(LogContent()), static_cast<size_t>(3 + kSettingsEntries + 4));
    EXPECT_EQ(dialogs_.seen().size(), 1u + 2u + 1u + 2u) << "three write failures and three line queries";
}
