// Fixture for the native tests: every test starts from the library as it
// is at load (no port, zeroed buffers, no write failures counted), a device
// double that succeeds at everything, no dialogs recorded, and a fresh
// empty current directory of its own, so log files are checked on disk and
// never leak from one test into another.
#ifndef SEVRINPORT_TESTS_NATIVE_SUPPORT_PORT_TEST_H
#define SEVRINPORT_TESTS_NATIVE_SUPPORT_PORT_TEST_H

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>

#include "local/local_device_fake.h"
#include "diag/error_dialog_fake.h"
#include "frame/port_context.h"
#include "oracles/log_file.h"
#include "sevrinport.h"

// Library, device double and dialog recorder back as at load; the current
// directory is left alone.
void ResetLibraryState();

// Contents of "Sevrinport.txt" in the current directory, "" when missing.
using oracle::ReadLogFile;
bool LogFileExists();

// An open that the device refuses: handle -1 and the given last error.
FakeOutcome FakeOpenRefused(uint32_t code);

// Put into record slots beforehand to show which slots a call wrote.
const int32_t kSentinel = 0x5a5a5a5a;

class PortTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Opens port n through the library; the double hands out a handle.
    static void OpenPort(int32_t n) {
        OpenCommParams p = {n, 0, 0, 0};
        ASSERT_LT(0, OpenComm32(&p));
    }

    // Where the test runs; removed with everything in it afterwards.
    const std::string &scratchDir() const { return scratchDir_; }

private:
    std::string previousDir_;
    std::string scratchDir_;
};

template <class Param> class PortTestWithParam : public PortTest, public ::testing::WithParamInterface<Param> {};

#endif
