// Fixture for the trace and dialog-setting tests: the port fixture, plus a
// process double (clock standing at 5 s, thread 7 of process 4242), no
// environment, no settings file and the trace off; the trace is stopped
// again afterwards, so it never reaches another test.
#ifndef SEVRINPORT_TESTS_NATIVE_SUPPORT_TRACE_TEST_H
#define SEVRINPORT_TESTS_NATIVE_SUPPORT_TRACE_TEST_H

#include "support/port_test.h"

#include <string>

#include "settings/settings_file_fake.h"
#include "diag/log_entry.h"
#include "trace/trace.h"
#include "trace/trace_output_fake.h"
#include "trace/trace_process_fake.h"

// The whole content of a file, "" when it is missing.
std::string FileContent(const std::string &name);
// How often `what` occurs in `text`.
int CountOf(const std::string &text, const std::string &what);

class TraceTest : public PortTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the trace as a load does, with SEVRINPORT_TRACE set to `value`.
    static void StartTrace(const char *value);
    // The trace file's lines after its first one and the settings lines.
    std::string CallLines() const;
    const char *tracePath() const { return "trace.txt"; }
};

#endif
