#include "replay_test.h"

#include "thread/last_error.h"

void ReplayTest::TearDown() {
    Close();
    PortTest::TearDown();
}

uint32_t ReplayTest::Open(const oracle::Recording &recording, const std::string &options, int32_t port) {
    EXPECT_TRUE(recording.SaveAs("line3.txt"));
    return OpenFile("line3.txt", options, port);
}

uint32_t ReplayTest::OpenFile(const std::string &path, const std::string &options, int32_t port) {
    Close();
    ReplayOptions parsed;
    ReplayRefusal refusal;
    if (!ParseReplayOptions(options.empty() ? NULL : options.c_str(), &parsed, &refusal)) {
        ADD_FAILURE() << "options " << options << ": " << refusal.why;
        return refusal.code;
    }
    const uint32_t error = ReplayPortOpen(port_.get(), path.c_str(), parsed, port);
    open_ = error == 0;
    return error;
}

void ReplayTest::Close() {
    if (open_) ReplayPortClose(port_.get());
    open_ = false;
}

Moved ReplayTest::Write(const std::string &bytes) {
    SetThreadLastError(kStaleError);
    uint32_t written = 0xdead;
    const int32_t ok = ReplayPortWrite(port_.get(), bytes.data(), static_cast<uint32_t>(bytes.size()), &written);
    return Moved{ok, bytes.substr(0, written), ThreadLastError()};
}

Moved ReplayTest::Read(uint32_t count) {
    SetThreadLastError(kStaleError);
    std::string bytes(count, '\0');
    uint32_t received = 0xdead;
    const int32_t ok = ReplayPortRead(port_.get(), &bytes[0], count, &received);
    EXPECT_LE(received, count);
    bytes.resize(received <= count ? received : count);
    return Moved{ok, bytes, ThreadLastError()};
}

int32_t ReplayTest::Query(LineStatus *status, uint32_t *lastError) {
    SetThreadLastError(kStaleError);
    const int32_t ok = ReplayPortQueryLineStatus(port_.get(), status);
    if (lastError != nullptr) *lastError = ThreadLastError();
    return ok;
}

int32_t ReplayTest::Apply(uint32_t *lastError) {
    SetThreadLastError(kStaleError);
    DeviceSettings settings;
    EXPECT_EQ(1, ReplayPortReadSettings(port_.get(), &settings));
    settings.baudRate = 19200;
    const int32_t ok = ReplayPortApplySettings(port_.get(), &settings);
    if (lastError != nullptr) *lastError = ThreadLastError();
    return ok;
}
