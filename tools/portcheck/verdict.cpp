#include "verdict.h"

#include "pattern.h"

#include <stdio.h>

namespace {

const char *Plural(long long n) { return n == 1 ? "" : "s"; }

} // namespace

void CheckFigures::Count(const StepResult &exchange, int planned) {
    ++exchanges;
    verified += exchange.verified;
    expected += planned;
    if (exchange.outcome == Outcome::Clean) return;
    if (failedExchanges == 0) firstError = exchange;
    ++failedExchanges;
}

void PrintPlan(const CheckOptions &options, const MappedPort &mapped) {
    const bool pair = options.mode == CheckMode::Pair;
    printf("portcheck: %s on %s%s %s, %d bytes per exchange, %d exchange%s, %s\n\n", ModeName(options).c_str(),
           PortName(options.port).c_str(), pair ? (" with the far end on " + PortName(options.farPort)).c_str() : "",
           PlannedLineText(mapped, options).c_str(), options.count, options.repeat, Plural(options.repeat),
           PlannedReadText(mapped, options).c_str());
}

void PrintProgress(const CheckOptions &options, const CheckFigures &figures, double secondsSoFar) {
    const int progressEvery = options.repeat >= 10 ? options.repeat / 10 : 1;
    const int done = figures.exchanges;
    if (options.repeat <= 1 || (done % progressEvery != 0 && done != options.repeat)) return;
    printf("progress: %d/%d exchanges, %lld of %lld bytes as sent, %d error%s, %.1f s\n", done, options.repeat,
           figures.verified, figures.expected, figures.failedExchanges, Plural(figures.failedExchanges), secondsSoFar);
}

void PrintThroughput(const CheckOptions &options, const CheckFigures &figures) {
    if (options.repeat <= 1 || figures.seconds <= 0) return;
    const double lineRate =
        static_cast<double>(options.baud) / BitsPerCharacter(options.dataBits, options.parity, options.stopBits);
    printf("\nthroughput: %lld bytes as sent in %.2f s = %.0f bytes/s%s (the line carries %.0f bytes/s each way "
           "at %s); %d of %d exchange%s with errors\n",
           figures.verified, figures.seconds, static_cast<double>(figures.verified) / figures.seconds,
           options.mode == CheckMode::Pair ? " both ways together" : "", lineRate, LineSummary(options).c_str(),
           figures.failedExchanges, figures.exchanges, Plural(figures.exchanges));
}

int PrintVerdict(const CheckOptions &options, const CheckFigures &figures, const StepResult &failure,
                 const StepResult &closeFailure) {
    const std::string mode = ModeName(options);
    const std::string line = LineSummary(options);
    const int exchanges = figures.exchanges;
    printf("\n");
    if (failure.outcome == Outcome::CallFailed) {
        printf("%s FAILED at %s: %s\n", mode.c_str(), failure.step.c_str(), failure.why.c_str());
        if (exchanges > 0)
            printf("  after %d exchange%s: %lld of %lld bytes as sent\n", exchanges, Plural(exchanges),
                   figures.verified, figures.expected);
        return 1;
    }
    // On socket:// nothing set the line, so no verdict says it was at one.
    const std::string atLine = figures.lineNotSet ? "" : " at " + line;
    if (figures.failedExchanges > 0) {
        printf("%s FAILED: %d of %d exchange%s with errors, %lld of %lld bytes as sent%s; first at %s: %s\n",
               mode.c_str(), figures.failedExchanges, exchanges, Plural(exchanges), figures.verified, figures.expected,
               atLine.c_str(), figures.firstError.step.c_str(), figures.firstError.why.c_str());
        if (!figures.notTaken.empty()) printf("  and %s\n", figures.notTaken.c_str());
        if (figures.lineNotSet) printf("  %s\n", LineNotSetText(options).c_str());
        return 1;
    }
    if (closeFailure.outcome != Outcome::Clean) {
        printf("%s FAILED at CloseComm32: %s\n", mode.c_str(), closeFailure.why.c_str());
        return 1;
    }
    if (!figures.notTaken.empty()) {
        printf("%s NOT AS ASKED: every byte came back as sent, but not at %s: %s\n", mode.c_str(), line.c_str(),
               figures.notTaken.c_str());
        return kExitSettingsNotTaken;
    }
    const long long each = static_cast<long long>(options.count) * exchanges;
    const std::string times = exchanges > 1 ? " in " + std::to_string(exchanges) + " exchanges" : "";
    const std::string port = PortName(options.port);
    // A pair's far end is the checker's own, set as asked.
    const std::string notSet =
        !figures.lineNotSet ? ""
                            : "; " + LineNotSetText(options) + (options.mode == CheckMode::Pair ? " on " + port : "");
    if (options.mode == CheckMode::Pair) {
        const std::string farName = PortName(options.farPort);
        printf("pair OK: %lld of %lld bytes %s->%s and %lld of %lld bytes %s->%s%s%s%s\n", each, each, port.c_str(),
               farName.c_str(), each, each, farName.c_str(), port.c_str(), atLine.c_str(), times.c_str(),
               notSet.c_str());
        printf("  checked: every byte compared, at the far end one way and through 3-byte ReadComm32/ReadBuff32 "
               "reads the other; line clean and nothing left waiting after each exchange\n");
    } else {
        printf("loopback OK: %lld of %lld bytes echoed%s%s%s\n", each, each, atLine.c_str(), times.c_str(),
               notSet.c_str());
        printf("  checked: every byte of the echo compared through 3-byte ReadComm32/ReadBuff32 reads; line clean "
               "and nothing left waiting after each exchange\n");
    }
    return 0;
}
