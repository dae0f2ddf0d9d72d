#include "exchange.h"

#include "pattern.h"
#include "port_setup.h"
#include "port_steps.h"
#include "rows.h"
#include "verdict.h"
#include "winsupport/serial_line.h"

#include <windows.h>

#include <stdio.h>

namespace {

// After this many exchanges in a row with nothing back, the far end is gone.
const int kSilentExchangesToGiveUp = 3;

class Stopwatch {
public:
    Stopwatch() { QueryPerformanceCounter(&start_); }
    double Seconds() const {
        LARGE_INTEGER now, frequency;
        QueryPerformanceCounter(&now);
        QueryPerformanceFrequency(&frequency);
        return static_cast<double>(now.QuadPart - start_.QuadPart) / static_cast<double>(frequency.QuadPart);
    }

private:
    LARGE_INTEGER start_;
};

// One exchange: a pattern out through the library and back, by the plug
// or by the far end, then the line's state.
StepResult Exchange(PortSteps &steps, const CheckOptions &options, int round, RowLog &rows) {
    StepResult result;
    const std::string outbound = MakePattern(options.count, options.dataBits, round);
    steps.SendThroughLibrary(outbound, rows, &result);
    if (result.outcome == Outcome::CallFailed) return result;
    const std::string sent = outbound.substr(0, static_cast<size_t>(result.sent));

    if (options.mode == CheckMode::Loopback) {
        if (result.outcome == Outcome::Clean || !sent.empty()) steps.ReceiveThroughLibrary(sent, rows, &result);
    } else {
        steps.ReceiveAtFarEnd(sent, rows, &result);
        if (result.outcome == Outcome::CallFailed) return result;
        const std::string inbound = MakePattern(options.count, options.dataBits, round + 5);
        StepResult back;
        steps.SendFromFarEnd(inbound, rows, &back);
        if (back.outcome == Outcome::Clean) steps.ReceiveThroughLibrary(inbound, rows, &back);
        result.Join(back);
    }
    if (result.outcome == Outcome::CallFailed) return result;
    steps.QueryLine(rows, &result);
    return result;
}

} // namespace

int RunPortCheck(const SevrinportCalls &calls, const CheckOptions &options, const MappedPort &mapped,
                 DialogWatcher &dialogs) {
    const bool pair = options.mode == CheckMode::Pair;
    PrintPlan(options, mapped);
    const std::string refusal = StartRefusal(mapped, options);
    if (!refusal.empty()) {
        printf("%s FAILED before OpenComm32: %s\n", ModeName(options).c_str(), refusal.c_str());
        return 1;
    }
    PrintSlotLegend();

    RowLog rows(true, dialogs);
    ScopedHandle farEnd;
    if (pair) {
        std::string problem;
        farEnd.Reset(OpenFarEnd(options.farPort, options, &problem));
        if (!farEnd.valid()) {
            rows.Note("checker: " + problem);
            printf("\n%s FAILED before OpenComm32: %s\n", ModeName(options).c_str(), problem.c_str());
            return 1;
        }
        rows.Note("checker: far end " + PortName(options.farPort) + " opened and set to " + LineSummary(options) +
                  ", no flow control, same time-outs");
    }

    PortSteps steps(calls, options, mapped, dialogs, farEnd.get());
    StepResult failure;
    const bool ready =
        steps.OpenPort(rows, &failure) && steps.SetLine(rows, &failure) && steps.PreparePort(rows, &failure);

    CheckFigures figures;
    if (ready) {
        figures.notTaken = steps.settingsNotTaken();
        figures.lineNotSet = steps.lineLeftToServer();
        const int perExchange = options.count * (pair ? 2 : 1);
        int silentInARow = 0;
        const Stopwatch clock;
        for (int round = 0; round < options.repeat; ++round) {
            // The first exchange shows every row; later ones only when they go wrong.
            const bool showAll = round == 0 || options.verbose;
            if (options.repeat > 1 && showAll) printf("exchange %d of %d:\n", round + 1, options.repeat);
            RowLog exchangeRows(showAll, dialogs);
            const StepResult result = Exchange(steps, options, round, exchangeRows);
            figures.Count(result, perExchange);
            if (result.outcome != Outcome::Clean) {
                if (!showAll) {
                    printf("exchange %d of %d went wrong:\n", round + 1, options.repeat);
                    exchangeRows.Flush();
                }
                printf("  -> error at %s: %s\n", result.step.c_str(), result.why.c_str());
            }
            silentInARow = result.nothingBack ? silentInARow + 1 : 0;
            PrintProgress(options, figures, clock.Seconds());
            fflush(stdout);
            if (result.outcome == Outcome::CallFailed) {
                failure = result;
                break;
            }
            if (silentInARow >= kSilentExchangesToGiveUp) break;
        }
        figures.seconds = clock.Seconds();
    }

    StepResult closeFailure;
    if (steps.portOpen()) steps.ClosePort(rows, &closeFailure);
    farEnd.Reset();

    PrintThroughput(options, figures);
    return PrintVerdict(options, figures, failure, closeFailure);
}
