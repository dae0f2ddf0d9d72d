// The trace is a recording that programs read back: a replay plays it as
// the device, the port checker summarises it. tests/samples holds a
// session in format 2 as the 64-bit writer wrote it (the native tiers are
// 64-bit); a change to the lines of that format breaks this test, and a
// change that a reader would misread needs a new version and a new sample.
#include "support/trace_test.h"

#include <string>

namespace {

typedef TraceTest TraceSample;

const char kSample[] = SEVRINPORT_SAMPLES_DIR "/trace-format-2.txt";

// A scale asked for a weight, answering, a read that fails, the close; the
// clock moving 125 us at every reading.
std::string RecordScaleSession(const std::string &scratch) {
    FakeSettingSet("Ports", "COM9", "rfc2217://10.0.0.5:4001");
    FakeSettingSet("Trace", "Limit", "16M");
    g_fakeProcess.clockStep = 125;
    g_fakeProcess.threadId = 5120;
    g_fakeProcess.processId = 4100;
    FakeEnvironmentSet("SEVRINPORT_TRACE", "trace.txt");
    TraceStart();

    OpenCommParams open = {3, 0, 0, 0};
    OpenComm32(&open);
    CommStateParams state = {9600, 'n', 8, 1, -1};
    SetCommState32(&state);
    WriteBuff32("W\r");
    CommIoParams write = {0, 0, 2, 0, 0};
    WriteComm32(&write);
    const char answer[] = "  12.50 kg\r\n";
    FakeDeviceFeed(answer, sizeof answer - 1);
    CommIoParams read = {open.handle, 0, 16, 0, 0};
    ReadComm32(&read);
    char handed[4] = {0};
    ReadBuff32(handed);
    CommErrorParams query = {1, 0, 0, 0};
    GetCommError32(&query);
    FakeDevicePush(kFakeRead, FakeFail(1117));
    CommIoParams failing = {open.handle, 0, 16, 0, 0};
    ReadComm32(&failing);
    CloseCommParams close = {open.handle};
    CloseComm32(&close);
    TraceStop();

    // The one line that names where the test ran.
    std::string trace = FileContent("trace.txt");
    const std::string old = "\"" + scratch + "/trace.txt.old\"";
    const std::string::size_type at = trace.find(old);
    if (at != std::string::npos) trace.replace(at, old.size(), "\"C:\\\\Traces\\\\line3.txt.old\"");
    return trace;
}

TEST_F(TraceSample, TheWriterStillWritesTheFormat2Sample) {
    const std::string sample = FileContent(kSample);
    ASSERT_FALSE(sample.empty()) << kSample;
    const std::string written = RecordScaleSession(scratchDir());
    EXPECT_EQ(sample, written);
}

} // namespace
