#include "support/trace_test.h"

std::string FileContent(const std::string &name) { return oracle::ReadLogFile(name); }

void TraceTest::SetUp() {
    PortTest::SetUp();
    TraceStop();
    FakeProcessReset();
    FakeTraceOutputReset();
    FakeSettingsClear();
}

void TraceTest::TearDown() {
    TraceStop();
    FakeTraceOutputReset();
    FakeSettingsClear();
    FakeProcessReset();
    PortTest::TearDown();
}

void TraceTest::StartTrace(const char *value) {
    FakeEnvironmentSet("SEVRINPORT_TRACE", value);
    TraceStart();
}

std::string TraceTest::CallLines() const {
    const std::string all = FileContent(tracePath());
    const std::string::size_type first = all.find("\r\n");
    return first == std::string::npos ? std::string() : all.substr(first + 2);
}
