// Fixture for the replay tests: a recording saved in the test's own
// directory, a replayed port over it, and each device operation made as
// the port logic makes it, with what it returned and left.
#ifndef SEVRINPORT_TESTS_NATIVE_SUPPORT_REPLAY_TEST_H
#define SEVRINPORT_TESTS_NATIVE_SUPPORT_REPLAY_TEST_H

#include "oracles/recording.h"
#include "port_test.h"
#include "replay/replay_port.h"

#include <memory>
#include <string>

// What a device operation gave: its result, the bytes it moved and the
// thread's last error after it.
struct Moved {
    int32_t ok;
    std::string bytes;
    uint32_t lastError;
};

class ReplayTest : public PortTest {
protected:
    void TearDown() override;

    // Saves the recording as "line3.txt" and opens it for COM`port` with the
    // options of a map entry ("timing=recorded&..."); 0, or the refusal's code.
    uint32_t Open(const oracle::Recording &recording, const std::string &options = "", int32_t port = 7);
    uint32_t OpenFile(const std::string &path, const std::string &options = "", int32_t port = 7);

    Moved Write(const std::string &bytes);
    Moved Read(uint32_t count);
    int32_t Query(LineStatus *status, uint32_t *lastError = nullptr);
    int32_t Apply(uint32_t *lastError = nullptr);

    ReplayPort &Port() { return *port_; }
    bool IsOpen() const { return open_; }
    void Close();

private:
    std::unique_ptr<ReplayPort> port_{new ReplayPort};
    bool open_ = false;
};

// The last error a test leaves on the thread before each operation: an
// operation that succeeds leaves it there.
const uint32_t kStaleError = 0x5a5a;

#endif
