// The trace never changes a call: over the whole table of calls and their
// outcomes, everything a caller can observe is the same with the trace off,
// on to a file, on to the debugger, and on to a file that cannot take it.
#include "support/call_cases.h"
#include "support/trace_test.h"

#include <sys/stat.h>

namespace {

typedef TraceTest TraceUnchanged;

enum Destination { kToFile, kToDebugger, kToFullDisk };

TEST_F(TraceUnchanged, EveryObservableResultIsTheSameWithTheTraceOnAndOff) {
    for (const CallCase &c : AllCallCases()) {
        const Observed off = RunCallCase(c);
        for (Destination to : {kToFile, kToDebugger, kToFullDisk}) {
            SCOPED_TRACE(testing::Message() << c.name << ", destination " << to);
            remove(tracePath());
            FakeTraceOutputReset();
            const Observed on = RunCallCase(c, [this, to] {
                StartTrace(to == kToDebugger ? "debugger" : tracePath());
                FakeTraceDiskFull(to == kToFullDisk);
            });
            ASSERT_TRUE(g_traceOn);
            TraceStop();
            EXPECT_EQ(off, on);
            // And the call was traced, where the trace could be written.
            const std::string export_name = std::string(c.name).substr(0, std::string(c.name).find(' '));
            const std::string traced = to == kToDebugger ? FakeDebuggerOutput() : CallLines();
            EXPECT_EQ(to != kToFullDisk, traced.find(" pid 4242 tid 7 " + export_name + " ") != std::string::npos)
                << traced;
        }
    }
}

} // namespace
