#include "port_test.h"

#include "device/refusal_memo.h"
#include "diag/log_entry.h"
#include "diag/setting_notice.h"
#include "thread/wait_clock_fake.h"

#include <ftw.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

void ResetLibraryState() {
    ResetPortContext();
    FakeDeviceReset();
    DialogRecorderReset();
    ForgetSettingNotices();
    ForgetRefusals();
    // A clock a test stood still runs again for the next.
    FakeClockRun();
}

bool LogFileExists() {
    struct stat st;
    return stat(kLogFileName, &st) == 0;
}

FakeOutcome FakeOpenRefused(uint32_t code) { return FakeOutcome{kNoDevice, code, 0, 0}; }

static int RemoveEntry(const char *path, const struct stat *, int, struct FTW *) { return remove(path); }

void PortTest::SetUp() {
    ResetLibraryState();

    char cwd[PATH_MAX];
    ASSERT_NE(nullptr, getcwd(cwd, sizeof cwd));
    previousDir_ = cwd;

    const char *tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sevrinport-native-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(&pattern[0]));
    scratchDir_ = pattern;
    ASSERT_EQ(0, chdir(scratchDir_.c_str()));
}

void PortTest::TearDown() {
    // A test may have left the process in a directory it removed.
    if (!previousDir_.empty()) {
        EXPECT_EQ(0, chdir(previousDir_.c_str()));
    }
    if (!scratchDir_.empty()) nftw(scratchDir_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
    ResetLibraryState();
}
