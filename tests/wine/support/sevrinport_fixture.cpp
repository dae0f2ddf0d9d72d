#include "support/sevrinport_fixture.h"

#include "oracles/log_file.h"

#include <algorithm>

void SevrinportTest::SetUp() {
    ASSERT_TRUE(scratch_.Enter()) << "no scratch directory";
    ASSERT_TRUE(dialogs_.Start()) << "no dialog hook";
    ASSERT_TRUE(library_.Load()) << library_.error();
    ASSERT_TRUE(InstallPlatformSpy(library_.module())) << "import table not patched";
}

void SevrinportTest::TearDown() {
    for (size_t i = 0; i < opened_.size(); ++i)
        if (HandleIsOpen(AsHandle(opened_[i]))) CloseHandle(AsHandle(opened_[i]));
    opened_.clear();
    library_.Unload();
    dialogs_.Stop();
    scratch_.Leave();
}

void SevrinportTest::Reload() {
    library_.Unload();
    ASSERT_TRUE(library_.Load()) << library_.error();
    ASSERT_TRUE(InstallPlatformSpy(library_.module()));
}

int32_t SevrinportTest::OpenThroughLibrary(int port) {
    OpenCommParams open = {port, 0, 0, -1};
    const int32_t handle = dll().OpenComm32(&open);
    EXPECT_GT(handle, 0) << "COM" << port << " did not open";
    if (handle > 0) {
        opened_.push_back(handle);
        EXPECT_TRUE(ResetLine(AsHandle(handle))) << "COM" << port << " line not reset";
    }
    return handle;
}

int32_t SevrinportTest::CloseThroughLibrary(int32_t handle) {
    CloseCommParams close = {handle};
    const int32_t result = dll().CloseComm32(&close);
    opened_.erase(std::remove(opened_.begin(), opened_.end(), handle), opened_.end());
    return result;
}

std::string SevrinportTest::LogContent() const { return oracle::ReadLogFile(kLogFileName); }
