// What the check prints about the run as a whole: what it is about to do,
// progress while it runs, the throughput it saw and the verdict.
#ifndef PORTCHECK_VERDICT_H
#define PORTCHECK_VERDICT_H

#include "mapped_port.h"
#include "options.h"
#include "step_result.h"

// The exchanges counted as they go.
struct CheckFigures {
    int exchanges = 0;
    int failedExchanges = 0;
    long long verified = 0;  // bytes that arrived as sent
    long long expected = 0;  // bytes that should have arrived
    double seconds = 0;      // all the exchanges took
    StepResult firstError;   // of the first exchange that went wrong
    std::string notTaken;    // the settings the driver kept otherwise than asked
    bool lineNotSet = false; // the line is the server's: the settings asked for were sent to no one

    // Counts one exchange that was to carry `planned` bytes.
    void Count(const StepResult &exchange, int planned);
};

// The line above the rows: mode, ports, line and how much is exchanged,
// and, on a mapped port, what the map makes of the line and the reads.
void PrintPlan(const CheckOptions &options, const MappedPort &mapped);

// After an exchange of a repeated check, every tenth of the way.
void PrintProgress(const CheckOptions &options, const CheckFigures &figures, double secondsSoFar);

// After a repeated check: bytes per second beside what the line carries.
void PrintThroughput(const CheckOptions &options, const CheckFigures &figures);

// The exit status of a check whose exchanges passed on settings other than
// those asked for: on real hardware, the very fault a technician looks for.
const int kExitSettingsNotTaken = 4;

// OK, NOT AS ASKED or FAILED, with where and why; returns the exit status
// (0 passed, kExitSettingsNotTaken, 1 failed). failure: what stopped the
// check, if anything did; closeFailure: the close at the end.
int PrintVerdict(const CheckOptions &options, const CheckFigures &figures, const StepResult &failure,
                 const StepResult &closeFailure);

#endif
