#include "settings_kit.h"

#include "winsupport/mapped_library.h"

#include <windows.h>

void SettingsKitTest::SetUp() {
    SevrinportTest::SetUp();
    if (HasFatalFailure()) return;
    library_.Unload();
    kit_ = scratch_.path() + "\\kit";
    ASSERT_TRUE(CreateDirectoryA(kit_.c_str(), NULL));
    ASSERT_TRUE(CopyFileA(SevrinportBesideProgram().c_str(), (kit_ + "\\Sevrinport.dll").c_str(), FALSE));
}

void SettingsKitTest::TearDown() {
    library_.Unload();
    DeleteFileA((kit_ + "\\Sevrinport.dll").c_str());
    DeleteFileA((kit_ + "\\Sevrinport.ini").c_str());
    RemoveDirectoryA(kit_.c_str());
    SevrinportTest::TearDown();
}

void SettingsKitTest::WriteSettings(const std::string &text) {
    ASSERT_TRUE(WriteWholeFile(kit_ + "\\Sevrinport.ini", text));
}
