// Values a caller can get wrong, against the real platform: port numbers,
// counts, handles and parity values at and beyond their ends, and null
// addresses. Each gives its clear result and nothing else happens.
#include "support/sevrinport_fixture.h"

#include "oracles/log_entries.h"
#include "oracles/parity.h"

#include <limits.h>
#include <stdio.h>
#include <string.h>

#include <functional>

namespace {

// Whether opening \\.\COMn could reach a real device of this machine: a
// link Wine made for it, or (for numbers Wine's own serial numbering
// covers) the Linux device behind it.
bool CouldReachARealDevice(int32_t port, std::string *why) {
    char target[MAX_PATH] = {0};
    const std::string dosName = PortDeviceName(port).substr(4);
    if (QueryDosDeviceA(dosName.c_str(), target, MAX_PATH) != 0) {
        *why = dosName + " is mapped to " + target;
        return true;
    }
    if (port >= 1 && port <= 256) {
        char linuxDevice[64];
        snprintf(linuxDevice, sizeof linuxDevice, "Z:\\dev\\ttyS%d", port - 1);
        if (GetFileAttributesA(linuxDevice) != INVALID_FILE_ATTRIBUTES) {
            *why = std::string(linuxDevice) + " exists";
            return true;
        }
    }
    return false;
}

} // namespace

typedef SevrinportTest BadInputTest;

// Only COM10 of these is mapped; Wine maps no number below 1 and ignores a
// mapping of COM256. The others must reach nothing, never a file in the
// current directory, and the context still takes the number.
TEST_F(BadInputTest, PortNumbersAtTheEnds) {
    const int32_t ports[] = {INT_MIN, -1, 0, 10, 256, INT_MAX};
    for (size_t i = 0; i < sizeof ports / sizeof ports[0]; ++i) {
        const int32_t port = ports[i];
        SCOPED_TRACE(port);
        const bool mapped = port == kWideCablePort;
        std::string why;
        if (!mapped && CouldReachARealDevice(port, &why)) {
            ADD_FAILURE() << "not opened, it could reach a real device: " << why;
            continue;
        }
        OpenCommParams open = {port, kSentinel, kSentinel, kSentinel};
        const int32_t handle = dll().OpenComm32(&open);
        EXPECT_EQ(Spy().openName, PortDeviceName(port));
        EXPECT_EQ(open.handle, handle);
        EXPECT_EQ(open.reserved1, kSentinel);
        EXPECT_EQ(open.reserved2, kSentinel);
        if (mapped) {
            EXPECT_GT(handle, 0);
        } else {
            EXPECT_EQ(handle, -1);
        }

        CommStateParams state = {9600, 0, 8, 1, kSentinel};
        dll().SetCommState32(&state);
        char mode[64];
        snprintf(mode, sizeof mode, "COM%d: baud=9600 parity=n data=8 stop=1", port);
        EXPECT_EQ(Spy().parseMode, mode);
        if (handle > 0) {
            EXPECT_NE(CloseThroughLibrary(handle), 0);
        }
    }
    EXPECT_TRUE(dialogs_.seen().empty());
    // The settings calls for the numbers that have no device are rejected
    // and logged; no port name made a file of its own.
    const std::vector<std::string> files = scratch_.Files();
    for (size_t i = 0; i < files.size(); ++i) EXPECT_EQ(files[i], kLogFileName);
}

// Writes over the cable: counts beyond the buffer send the buffer, negative
// ones are refused before the device and reported as write failures.
TEST_F(BadInputTest, WriteCountsAtTheEnds) {
    ScopedHandle farEnd(OpenPortDirectly(kCableFarPort));
    ASSERT_TRUE(farEnd.valid());
    ASSERT_TRUE(ResetLine(farEnd.get()));
    const int32_t handle = OpenThroughLibrary(kCablePort);
    ASSERT_GT(handle, 0);

    std::string staged(1100, '\0');
    for (size_t i = 0; i < staged.size(); ++i) staged[i] = static_cast<char>('A' + i % 26);
    dll().WriteBuff32(staged.c_str());

    struct Case {
        int32_t count;
        int32_t result; // also the bytes the far end gets, when not -1
    };
    const Case cases[] = {{0, 0}, {-1, -1}, {1024, 1024}, {1025, 1024}, {INT_MIN, -1}, {INT_MAX, 1024}};
    std::string expectedLog;
    size_t dialogs = 0;
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.count);
        const int writesBefore = Spy().writes;
        CommIoParams io = {0, kSentinel, c.count, kSentinel, kSentinel};
        EXPECT_EQ(dll().WriteComm32(&io), c.result);
        EXPECT_EQ(io.count, c.count);
        EXPECT_EQ(io.reserved1, kSentinel);
        if (c.result == -1) {
            EXPECT_EQ(Spy().writes, writesBefore) << "a negative count reached the device";
            EXPECT_EQ(io.transferred, 0);
            EXPECT_EQ(io.error, ERROR_INVALID_PARAMETER);
            ASSERT_EQ(dialogs_.seen().size(), ++dialogs);
            char title[48];
            snprintf(title, sizeof title, "Write %d bytes", c.count);
            EXPECT_EQ(dialogs_.seen().back().title, title);
            EXPECT_EQ(dialogs_.seen().back().body, "Write Error");
            expectedLog += oracle::WriteEntry(ERROR_INVALID_PARAMETER);
            EXPECT_FALSE(WaitForInputQueue(farEnd.get(), 1, 50)) << "bytes went out";
        } else {
            EXPECT_EQ(Spy().writes, writesBefore + 1);
            EXPECT_EQ(Spy().writeCount, static_cast<DWORD>(c.result));
            EXPECT_EQ(io.transferred, c.result);
            EXPECT_EQ(io.error, kSentinel);
            const std::string arrived = ReceiveBytes(farEnd.get(), static_cast<DWORD>(c.result), 2000);
            EXPECT_TRUE(arrived == staged.substr(0, static_cast<size_t>(c.result))) << arrived.size() << " bytes";
            EXPECT_FALSE(WaitForInputQueue(farEnd.get(), 1, 50)) << "more than the buffer went out";
        }
        EXPECT_EQ(LogContent(), expectedLog);
    }
    EXPECT_NE(CloseThroughLibrary(handle), 0);
}

// Close and read with handles that are no open port. Closing -1 closes the
// process's own pseudo-handle, which the platform allows.
TEST_F(BadInputTest, HandlesThatAreNoPort) {
    const int32_t closed = OpenThroughLibrary(kLoopbackPort);
    ASSERT_GT(closed, 0);
    ASSERT_NE(CloseThroughLibrary(closed), 0);
    ASSERT_FALSE(HandleIsOpen(AsHandle(closed)));
    int32_t madeUp = 0x00ABCDE8;
    while (HandleIsOpen(AsHandle(madeUp))) madeUp += 4;
    const bool pseudoCloses = CloseHandle(GetCurrentProcess()) != 0;

    struct Case {
        const char *what;
        int32_t handle;
        bool closes;
    };
    const Case cases[] = {
        {"closed", closed, false},
        {"zero", 0, false},
        {"minus one", -1, pseudoCloses},
        {"made up", madeUp, false},
    };
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const Case &c = cases[i];
        SCOPED_TRACE(c.what);
        dialogs_.Clear();
        CommIoParams io = {c.handle, kSentinel, 4, kSentinel, kSentinel};
        EXPECT_EQ(dll().ReadComm32(&io), -1);
        EXPECT_EQ(Spy().readHandle, AsHandle(c.handle));
        EXPECT_NE(Spy().readLastError, 0u);
        EXPECT_EQ(io.error, static_cast<int32_t>(Spy().readLastError));
        EXPECT_EQ(io.transferred, 0);
        ASSERT_EQ(dialogs_.seen().size(), 1u);
        EXPECT_EQ(dialogs_.seen()[0].title, "Read 4 bytes");
        EXPECT_EQ(dialogs_.seen()[0].body, "Read Error");

        dialogs_.Clear();
        CloseCommParams close = {c.handle};
        const int32_t result = dll().CloseComm32(&close);
        EXPECT_EQ(close.handle, c.handle);
        if (c.closes) {
            EXPECT_NE(result, 0);
            EXPECT_TRUE(dialogs_.seen().empty());
        } else {
            EXPECT_EQ(result, 0);
            ASSERT_EQ(dialogs_.seen().size(), 1u);
            char title[32];
            snprintf(title, sizeof title, "Close COM%d", c.handle);
            EXPECT_EQ(dialogs_.seen()[0].title, title);
            EXPECT_EQ(dialogs_.seen()[0].body, "Close Error");
        }
    }
    EXPECT_TRUE(scratch_.Files().empty()) << "read and close failures are not logged";
}

// Every value's low byte, and values beyond a byte whose low byte is a
// letter code: only the whole value counts.
TEST_F(BadInputTest, ParityValuesAcrossTheRange) {
    const int32_t handle = OpenThroughLibrary(kLoopbackPort);
    ASSERT_GT(handle, 0);
    std::vector<uint32_t> values;
    for (uint32_t v = 0; v <= 0x1FF; ++v) values.push_back(v);
    const uint32_t beyond[] = {0x10045, 0x80000000u, 0x80000002u, 0xFFFFFF45u, 0xFFFFFFFEu, 0xFFFFFFFFu, 0x7FFFFFFFu};
    values.insert(values.end(), beyond, beyond + sizeof beyond / sizeof beyond[0]);

    for (size_t i = 0; i < values.size(); ++i) {
        const uint32_t value = values[i];
        const int32_t code = oracle::ParityCode(value);
        CommStateParams state = {9600, static_cast<int32_t>(value), 8, 1, kSentinel};
        dll().SetCommState32(&state);
        char mode[64];
        snprintf(mode, sizeof mode, "COM1: baud=9600 parity=%c data=8 stop=1", oracle::ParityLetter(code));
        ASSERT_EQ(state.parity, code) << "value " << value;
        ASSERT_EQ(state.status, 0) << "value " << value;
        ASSERT_EQ(Spy().parseMode, mode) << "value " << value;
        ASSERT_EQ(Spy().parsed.Parity, code) << "value " << value;
        ASSERT_EQ(Spy().applied.Parity, code) << "value " << value;
    }
    EXPECT_EQ(Spy().applies, static_cast<int>(values.size()));
    EXPECT_FALSE(FileExists(kLogFileName));
    ResetLine(AsHandle(handle));
    EXPECT_NE(CloseThroughLibrary(handle), 0);
}

// A null address returns the call's failure value (0 for the buffer calls)
// and touches nothing: no platform call, no dialog, no log, and the port,
// both buffers and the write-failure count stay as they were.
TEST_F(BadInputTest, NullAddressesTouchNothing) {
    ScopedHandle farEnd(OpenPortDirectly(kCableFarPort));
    ASSERT_TRUE(farEnd.valid());
    ASSERT_TRUE(ResetLine(farEnd.get()));
    const int32_t handle = OpenThroughLibrary(kCablePort);
    ASSERT_GT(handle, 0);
    // Something in both buffers, so that a call that cleared one shows.
    dll().WriteBuff32("staged");
    ASSERT_TRUE(SendBytes(farEnd.get(), "got", 3));
    ASSERT_TRUE(WaitForInputQueue(AsHandle(handle), 3, 2000));
    CommIoParams read = {handle, 0, 3, 0, 0};
    ASSERT_EQ(dll().ReadComm32(&read), 3);

    struct NullCall {
        const char *name;
        std::function<int32_t()> call;
        int32_t result;
    };
    const NullCall calls[] = {
        {"OpenComm32", [&] { return dll().OpenComm32(NULL); }, -1},
        {"CloseComm32", [&] { return dll().CloseComm32(NULL); }, 0},
        {"SetCommState32", [&] { return dll().SetCommState32(NULL); }, 0},
        {"WriteBuff32", [&] { return dll().WriteBuff32(NULL); }, 0},
        {"WriteComm32", [&] { return dll().WriteComm32(NULL); }, -1},
        {"ReadComm32", [&] { return dll().ReadComm32(NULL); }, -1},
        {"ReadBuff32", [&] { return dll().ReadBuff32(NULL); }, 0},
        {"GetCommError32", [&] { return dll().GetCommError32(NULL); }, 0},
    };
    const std::vector<std::string> platformCalls = Spy().calls;
    for (size_t i = 0; i < sizeof calls / sizeof calls[0]; ++i) {
        SCOPED_TRACE(calls[i].name);
        EXPECT_EQ(calls[i].call(), calls[i].result);
        EXPECT_EQ(Spy().calls, platformCalls) << "the platform was called";
    }
    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_FALSE(FileExists(kLogFileName));

    // The context's port and both buffers are as they were.
    EXPECT_TRUE(HandleIsOpen(AsHandle(handle)));
    char first[3];
    dll().ReadBuff32(first);
    EXPECT_EQ(std::string(first, 3), "got");
    CommIoParams write = {0, 0, 6, 0, 0};
    EXPECT_EQ(dll().WriteComm32(&write), 6);
    EXPECT_EQ(ReceiveBytes(farEnd.get(), 6, 2000), "staged");
    EXPECT_NE(CloseThroughLibrary(handle), 0);

    // With no port, null writes use up none of the three reports.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dll().WriteComm32(NULL), -1);
    for (int failure = 1; failure <= 3; ++failure) {
        CommIoParams io = {0, 0, 6, 0, 0};
        EXPECT_EQ(dll().WriteComm32(&io), -1);
    }
    EXPECT_EQ(dialogs_.seen().size(), 3u);
}
