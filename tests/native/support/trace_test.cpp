#include "support/trace_test.h"

std::string FileContent(const std::string &name) { return oracle::ReadLogFile(name); }

int CountOf(const std::string &text, const std::string &what) {
    int n = 0;
    for (std::string::size_type at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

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
    std::string::size_type from = all.find("\r\n");
    if (from == std::string::npos) return std::string();
    from += 2;
    while (all.compare(from, 15, "    settings   ") == 0) from = all.find("\r\n", from) + 2;
    return all.substr(from);
}
