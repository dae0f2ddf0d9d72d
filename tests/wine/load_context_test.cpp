// The port context as the DLL starts from it, seen from the first calls
// after a fresh load of the real DLL: no port (handle -1, port number -1),
// zeroed staging buffers, no write failure reported yet. The native tests
// reset the context before each case, so only a load shows these values.
#include "support/sevrinport_fixture.h"

#include <string.h>

namespace {

const int32_t kLineQueryId = 7;
const int32_t kWriteCount = 5;

bool EndsWith(const std::string &text, const std::string &end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

size_t Occurrences(const std::string &text, const std::string &part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

} // namespace

class LoadContextTest : public SevrinportTest {
protected:
    // A load that changes every field of the context: the write failures
    // reported to the limit, a port open under a known number, both
    // staging buffers filled. It ends with the port still open.
    int32_t UseEveryField() {
        CommIoParams failed = {0, kSentinel, kWriteCount, kSentinel, kSentinel};
        for (int i = 0; i < 3; ++i) dll().WriteComm32(&failed);
        const int32_t handle = OpenThroughLibrary(kLoopbackPort);
        dll().WriteBuff32("dirty");
        CommIoParams write = {0, kSentinel, kWriteCount, kSentinel, kSentinel};
        EXPECT_EQ(dll().WriteComm32(&write), kWriteCount);
        EXPECT_TRUE(WaitForInputQueue(AsHandle(handle), kWriteCount, 2000));
        CommIoParams read = {handle, kSentinel, kWriteCount, kSentinel, kSentinel};
        EXPECT_EQ(dll().ReadComm32(&read), kWriteCount);
        char first[3];
        dll().ReadBuff32(first);
        EXPECT_EQ(std::string(first, 3), "dir");
        return handle;
    }
};

TEST_F(LoadContextTest, AFreshLoadStartsWithNoPortEmptyBuffersAndNoFailureReported) {
    const int32_t previousPort = UseEveryField();
    ASSERT_FALSE(HasFailure());
    library_.Unload();
    ASSERT_EQ(GetModuleHandleA("Sevrinport.dll"), nullptr) << "the DLL did not really unload";
    ASSERT_TRUE(library_.Load()) << library_.error();
    ASSERT_TRUE(InstallPlatformSpy(library_.module()));
    dialogs_.Clear();
    const size_t previousLog = LogContent().size();

    // Port number -1: the mode string names COM-1, which the platform rejects.
    CommStateParams state = {9600, 0, 8, 1, kSentinel};
    EXPECT_EQ(dll().SetCommState32(&state), 0);
    EXPECT_EQ(Spy().parseMode, "COM-1: baud=9600 parity=n data=8 stop=1");
    EXPECT_EQ(Spy().applies, 0);

    // Handle -1: the line query goes to no port and its entry names -1.
    CommErrorParams line = {kLineQueryId, kSentinel, kSentinel, kSentinel};
    EXPECT_EQ(dll().GetCommError32(&line), 0);
    EXPECT_EQ(Spy().lineQueryHandle, INVALID_HANDLE_VALUE);
    const std::string log = LogContent().substr(previousLog);
    EXPECT_TRUE(EndsWith(log, "; ID=7:-1\r\n")) << log;
    EXPECT_EQ(Occurrences(log, "\r\n"), 2u) << "a settings entry and a line entry";
    ASSERT_EQ(dialogs_.seen().size(), 1u);

    // The read buffer is zero: the previous load's bytes are not there.
    char first[3] = {'#', '#', '#'};
    dll().ReadBuff32(first);
    EXPECT_EQ(std::string(first, 3), std::string(3, '\0'));

    // The write buffer is zero and no failure has been reported in this
    // load: the first three failures are shown again, from handle -1.
    for (int failure = 1; failure <= 4; ++failure) {
        SCOPED_TRACE(failure);
        CommIoParams io = {0, kSentinel, kWriteCount, kSentinel, kSentinel};
        EXPECT_EQ(dll().WriteComm32(&io), -1);
        EXPECT_EQ(Spy().writeHandle, INVALID_HANDLE_VALUE);
        ASSERT_EQ(Spy().writeCount, static_cast<DWORD>(kWriteCount));
        EXPECT_EQ(memcmp(Spy().writeBytes, "\0\0\0\0\0", kWriteCount), 0) << "bytes staged before this load";
        EXPECT_EQ(io.error == kSentinel, failure > 3);
    }
    EXPECT_EQ(dialogs_.seen().size(), 1u + 3u);

    // No port to close first: the first open closes nothing, and the port
    // the previous load left open stays open, unknown to this one.
    const int32_t handle = OpenThroughLibrary(kCablePort);
    EXPECT_GT(handle, 0);
    EXPECT_EQ(Spy().closes, 0);
    EXPECT_TRUE(HandleIsOpen(AsHandle(previousPort)));
    EXPECT_NE(CloseThroughLibrary(handle), 0);
}
