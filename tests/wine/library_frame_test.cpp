// The DLL as a caller's loader sees it: the export table, a silent load
// and unload, and what an unload leaves behind.
#include "support/sevrinport_fixture.h"

typedef SevrinportTest LibraryFrameTest;

TEST_F(LibraryFrameTest, EveryCallIsExportedByNameAndByItsOrdinal) {
    for (size_t i = 0; i < sizeof kSevrinportExports / sizeof kSevrinportExports[0]; ++i) {
        const ExportEntry &entry = kSevrinportExports[i];
        SCOPED_TRACE(entry.name);
        FARPROC byName = library_.ByName(entry.name);
        ASSERT_NE(byName, nullptr);
        EXPECT_EQ(library_.ByOrdinal(entry.ordinal), byName);
    }
    // The table is complete at eight: nothing answers at the next ordinal.
    EXPECT_EQ(library_.ByOrdinal(9), nullptr);
}

TEST_F(LibraryFrameTest, NamesAreUndecorated) {
    const char *decorated[] = {"_OpenComm32", "OpenComm32@4", "_OpenComm32@4", "_CloseComm32", "opencomm32"};
    for (size_t i = 0; i < sizeof decorated / sizeof decorated[0]; ++i)
        EXPECT_EQ(library_.ByName(decorated[i]), nullptr) << decorated[i];
}

TEST_F(LibraryFrameTest, LoadingAndUnloadingShowsNothingAndLeavesNoFile) {
    // The fixture's load already happened in this directory; go round again.
    library_.Unload();
    EXPECT_EQ(GetModuleHandleA("Sevrinport.dll"), nullptr) << "the DLL did not really unload";
    ASSERT_TRUE(library_.Load()) << library_.error();
    library_.Unload();

    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_TRUE(scratch_.Files().empty()) << "first file: " << scratch_.Files()[0];
}

TEST_F(LibraryFrameTest, UnloadingLeavesAnOpenPortOpen) {
    const int32_t handle = OpenThroughLibrary(kCablePort);
    ASSERT_GT(handle, 0);
    library_.Unload();
    // The fixture closes it at the end of the test.
    EXPECT_TRUE(HandleIsOpen(AsHandle(handle)));
    EXPECT_TRUE(dialogs_.seen().empty());
}
