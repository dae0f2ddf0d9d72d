#include "exchange.h"

#include "dialog_watcher.h"
#include "pattern.h"
#include "platform_text.h"
#include "port_setup.h"
#include "rows.h"
#include "settings_check.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

namespace {

// After this many exchanges in a row with nothing back, the far end is gone.
const int kSilentExchangesToGiveUp = 3;

enum class Outcome { Clean, DataError, CallFailed };

struct StepResult {
    Outcome outcome = Outcome::Clean;
    std::string step; // where it went wrong
    std::string why;
    int sent = 0;     // bytes the port took
    int verified = 0; // bytes that arrived where they should, as sent
    bool nothingBack = false;
};

std::string Handle32(int32_t handle) { return std::to_string(handle); }

std::string LastErrorNote(DWORD code) {
    if (code == 0) return "";
    return "; thread's last error after the call: " + ErrorCodeText(code);
}

std::string LineErrorWords(int32_t mask) {
    static const struct {
        int32_t bit;
        const char *name;
    } kBits[] = {{CE_RXOVER, "input buffer overflow"},
                 {CE_OVERRUN, "overrun"},
                 {CE_RXPARITY, "parity"},
                 {CE_FRAME, "framing"},
                 {CE_BREAK, "break"}};
    std::string words;
    for (const auto &b : kBits) {
        if (mask & b.bit) words += (words.empty() ? "" : ", ") + std::string(b.name);
    }
    char hex[16];
    snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(mask));
    return std::string(hex) + (words.empty() ? "" : " (" + words + ")");
}

// Where two byte runs first differ, or -1.
int FirstDifference(const char *a, const char *b, int length) {
    for (int i = 0; i < length; ++i)
        if (a[i] != b[i]) return i;
    return -1;
}

class PortCheck {
public:
    PortCheck(const SevrinportCalls &calls, const CheckOptions &options) : calls_(calls), options_(options) {}

    int Run();

private:
    bool OpenPort(RowLog &rows, StepResult *failure);
    bool SetLine(RowLog &rows, StepResult *failure);
    bool PreparePort(RowLog &rows, StepResult *failure);
    bool ClosePort(RowLog &rows, StepResult *failure);
    StepResult Exchange(int round, RowLog &rows);
    void SendThroughLibrary(const std::string &pattern, RowLog &rows, StepResult *result);
    void ReceiveThroughLibrary(const std::string &expected, RowLog &rows, StepResult *result);
    void ReceiveAtFarEnd(const std::string &expected, RowLog &rows, StepResult *result);
    void SendFromFarEnd(const std::string &pattern, RowLog &rows, StepResult *result);
    void QueryLine(RowLog &rows, StepResult *result);
    std::string ModeName() const { return options_.mode == CheckMode::Pair ? "pair" : "loopback"; }
    std::string PortName(int port) const { return "COM" + std::to_string(port); }

    const SevrinportCalls &calls_;
    const CheckOptions &options_;
    int32_t handle_ = -1;
    HANDLE farEnd_ = INVALID_HANDLE_VALUE;
    std::string notTaken_; // what the driver kept otherwise than asked
};

bool PortCheck::OpenPort(RowLog &rows, StepResult *failure) {
    int32_t slots[kOpenSlots] = {};
    slots[kOpenPortNumber] = options_.port;
    int32_t before[kOpenSlots];
    memcpy(before, slots, sizeof slots);
    const int32_t result = calls_.openComm(slots);
    const DWORD lastError = GetLastError();
    const bool opened = result > 0 && result == slots[kOpenHandle];
    const std::string meaning = opened ? PortName(options_.port) + " is open, handle " + Handle32(result)
                                       : PortName(options_.port) + " could not be opened" + LastErrorNote(lastError);
    rows.CallRow("OpenComm32", before, slots, kOpenSlots, result, meaning);
    rows.DialogRows();
    if (opened) {
        handle_ = result;
        return true;
    }
    failure->outcome = Outcome::CallFailed;
    failure->step = "OpenComm32";
    failure->why = PortName(options_.port) + " could not be opened (the library gives no reason" +
                   (lastError ? "; the thread's last error says " + ErrorCodeText(lastError) : "") + ")";
    return false;
}

bool PortCheck::SetLine(RowLog &rows, StepResult *failure) {
    int32_t slots[kStateSlots] = {};
    slots[kStateBaud] = options_.baud;
    slots[kStateParity] = options_.parity; // the letter's character code, as callers pass it
    slots[kStateData] = options_.dataBits;
    slots[kStateStop] = options_.stopBits;
    slots[kStateStatus] = -1; // the call clears it
    int32_t before[kStateSlots];
    memcpy(before, slots, sizeof slots);
    const int32_t result = calls_.setCommState(slots);
    const DWORD lastError = GetLastError();
    const std::string line = LineSummary(options_);
    std::string meaning = result != 0 ? "the port took " + line + " (parity '" + std::string(1, options_.parity) +
                                            "' is code " + std::to_string(slots[kStateParity]) + ")"
                                      : "the port did not take " + line + LastErrorNote(lastError);
    rows.CallRow("SetCommState32", before, slots, kStateSlots, result, meaning);
    rows.DialogRows();
    if (result != 0) return true;
    failure->outcome = Outcome::CallFailed;
    failure->step = "SetCommState32";
    failure->why = PortName(options_.port) + " did not take " + line + " (returned 0" +
                   (lastError ? "; the thread's last error says " + ErrorCodeText(lastError) : "") + ")";
    return false;
}

bool PortCheck::PreparePort(RowLog &rows, StepResult *failure) {
    HANDLE port = reinterpret_cast<HANDLE>(static_cast<intptr_t>(handle_));
    std::string done;
    DWORD error = 0;
    if (!ApplyTimeouts(port, options_, &done, &error)) {
        rows.Note("checker: SetCommTimeouts on handle " + Handle32(handle_) + " failed: " + ErrorCodeText(error));
        failure->outcome = Outcome::CallFailed;
        failure->step = "setting read time-outs";
        failure->why = "SetCommTimeouts on the library's handle failed: " + ErrorCodeText(error);
        return false;
    }
    rows.Note("checker: SetCommTimeouts on handle " + Handle32(handle_) + ": " + done);
    if (!DropStaleInput(port, &error)) {
        rows.Note("checker: PurgeComm on handle " + Handle32(handle_) + " failed: " + ErrorCodeText(error));
        failure->outcome = Outcome::CallFailed;
        failure->step = "clearing the input queue";
        failure->why = "PurgeComm on the library's handle failed: " + ErrorCodeText(error);
        return false;
    }
    rows.Note("checker: PurgeComm on handle " + Handle32(handle_) + ": stale input dropped");
    rows.Note("checker: the driver now holds " + DescribeLine(port));
    notTaken_ = SettingsNotTaken(port, options_);
    return true;
}

bool PortCheck::ClosePort(RowLog &rows, StepResult *failure) {
    int32_t slots[kCloseSlots] = {handle_};
    int32_t before[kCloseSlots] = {handle_};
    const int32_t result = calls_.closeComm(slots);
    const DWORD lastError = GetLastError();
    rows.CallRow("CloseComm32", before, slots, kCloseSlots, result,
                 result != 0 ? "closed" : "the close failed" + LastErrorNote(lastError));
    rows.DialogRows();
    handle_ = -1;
    if (result != 0) return true;
    failure->outcome = Outcome::CallFailed;
    failure->step = "CloseComm32";
    failure->why = "the port would not close";
    return false;
}

void PortCheck::SendThroughLibrary(const std::string &pattern, RowLog &rows, StepResult *result) {
    std::string staged = pattern;
    const int32_t staging = calls_.writeBuff(&staged[0]);
    rows.BufferRow("WriteBuff32",
                   QuotedBytes(pattern.data(), pattern.size(), 24) + " (" + std::to_string(pattern.size()) + " bytes)",
                   staging, "pattern staged");

    const int count = static_cast<int>(pattern.size());
    int32_t slots[kIoSlots] = {};
    slots[kIoHandle] = handle_;
    slots[kIoCount] = count;
    int32_t before[kIoSlots];
    memcpy(before, slots, sizeof slots);
    const int32_t sent = calls_.writeComm(slots);
    std::string meaning;
    if (sent < 0) {
        meaning = slots[kIoError] != 0 ? "failed: " + ErrorCodeText(static_cast<uint32_t>(slots[kIoError]))
                                       : "failed (no code: the library reports only its first three write failures)";
    } else {
        meaning = std::to_string(sent) + " of " + std::to_string(count) + " bytes sent";
    }
    rows.CallRow("WriteComm32", before, slots, kIoSlots, sent, meaning);
    rows.DialogRows();
    if (sent < 0) {
        result->outcome = Outcome::CallFailed;
        result->step = "WriteComm32";
        result->why = "the write " + meaning;
        return;
    }
    result->sent = sent;
    if (sent < count) {
        result->outcome = Outcome::DataError;
        result->step = "WriteComm32";
        result->why = "only " + std::to_string(sent) + " of " + std::to_string(count) +
                      " bytes went out before the write time-out";
    }
}

// ReadBuff32 hands out only the first three bytes of a read, so the echo is
// read three bytes at a time: then every byte passes through the library and
// is compared, not just the count.
void PortCheck::ReceiveThroughLibrary(const std::string &expected, RowLog &rows, StepResult *result) {
    const int total = static_cast<int>(expected.size());
    int got = 0;
    int quietSlices = 0;
    int slice = 0;
    while (got < total) {
        const int want = total - got < kReadBuffSize ? total - got : kReadBuffSize;
        int32_t slots[kIoSlots] = {};
        slots[kIoHandle] = handle_;
        slots[kIoCount] = want;
        int32_t before[kIoSlots];
        memcpy(before, slots, sizeof slots);
        const int32_t received = calls_.readComm(slots);

        char fetched[kReadBuffSize + 1] = {};
        int32_t fetchResult = 0;
        int difference = -1;
        if (received > 0) {
            fetchResult = calls_.readBuff(fetched);
            difference = FirstDifference(fetched, expected.data() + got, received);
        }
        const bool lastPlanned = got + want == total;
        const bool wrong = received != want || difference >= 0;
        const bool show = options_.verbose || slice == 0 || lastPlanned || wrong;
        if (show) {
            if (quietSlices > 0) {
                rows.Note("... " + std::to_string(quietSlices) + " more ReadComm32 + ReadBuff32 pairs, " +
                          std::to_string(kReadBuffSize) + " bytes each, all as sent");
                quietSlices = 0;
            }
            std::string meaning;
            if (received < 0)
                meaning = "failed: " + ErrorCodeText(static_cast<uint32_t>(slots[kIoError]));
            else if (received == 0)
                meaning = "nothing came within the time-out";
            else
                meaning = std::to_string(received) + " of " + std::to_string(want) + " bytes received (" +
                          (received == 1 ? "byte " + std::to_string(got + 1)
                                         : "bytes " + std::to_string(got + 1) + "-" + std::to_string(got + received)) +
                          " of " + std::to_string(total) + ")";
            rows.CallRow("ReadComm32", before, slots, kIoSlots, received, meaning);
            rows.DialogRows();
            if (received > 0) {
                rows.BufferRow("ReadBuff32", "-> " + QuotedBytes(fetched, kReadBuffSize, kReadBuffSize), fetchResult,
                               difference < 0 ? "as sent"
                                              : "differs from what was sent: expected " +
                                                    QuotedBytes(expected.data() + got, static_cast<size_t>(received),
                                                                kReadBuffSize));
            }
        } else {
            ++quietSlices;
            TakeSeenDialogs(); // a clean read raises none
        }

        if (received < 0) {
            result->outcome = Outcome::CallFailed;
            result->step = "ReadComm32";
            result->why = "the read failed: " + ErrorCodeText(static_cast<uint32_t>(slots[kIoError]));
            return;
        }
        if (difference >= 0) {
            result->outcome = Outcome::DataError;
            result->step = "ReadBuff32";
            result->why = "byte " + std::to_string(got + difference + 1) + " came back different from what was sent";
            return;
        }
        result->verified += received;
        got += received;
        if (received < want) break;
        ++slice;
    }
    if (got < total) {
        result->outcome = Outcome::DataError;
        result->step = "ReadComm32";
        result->why = "only " + std::to_string(got) + " of " + std::to_string(total) + " bytes came back within " +
                      std::to_string(options_.timeoutMs) + " ms";
        result->nothingBack = got == 0;
    }
}

void PortCheck::ReceiveAtFarEnd(const std::string &expected, RowLog &rows, StepResult *result) {
    std::string arrived(expected.size(), '\0');
    DWORD got = 0;
    SetLastError(0);
    const BOOL ok = ReadFile(farEnd_, &arrived[0], static_cast<DWORD>(expected.size()), &got, NULL);
    const DWORD error = ok ? 0 : GetLastError();
    const int difference = FirstDifference(arrived.data(), expected.data(), static_cast<int>(got));
    const std::string farName = "far end " + PortName(options_.farPort);
    if (!ok) {
        rows.Note("checker: " + farName + " ReadFile failed: " + ErrorCodeText(error));
        result->outcome = Outcome::CallFailed;
        result->step = farName + " read";
        result->why = "ReadFile failed: " + ErrorCodeText(error);
        return;
    }
    rows.Note("checker: " + farName + " ReadFile -> " + std::to_string(got) + " of " + std::to_string(expected.size()) +
              " bytes, " + (difference < 0 ? "all as sent" : "byte " + std::to_string(difference + 1) + " differs"));
    if (difference >= 0) {
        result->outcome = Outcome::DataError;
        result->step = farName + " read";
        result->why = "byte " + std::to_string(difference + 1) + " arrived at the far end different from what was sent";
        return;
    }
    result->verified += static_cast<int>(got);
    if (got < expected.size()) {
        result->outcome = Outcome::DataError;
        result->step = farName + " read";
        result->why = "only " + std::to_string(got) + " of " + std::to_string(expected.size()) +
                      " bytes reached the far end within " + std::to_string(options_.timeoutMs) + " ms";
        result->nothingBack = got == 0;
    }
}

void PortCheck::SendFromFarEnd(const std::string &pattern, RowLog &rows, StepResult *result) {
    DWORD written = 0;
    SetLastError(0);
    const BOOL ok = WriteFile(farEnd_, pattern.data(), static_cast<DWORD>(pattern.size()), &written, NULL);
    const std::string farName = "far end " + PortName(options_.farPort);
    if (!ok || written != pattern.size()) {
        const std::string why =
            ok ? "only " + std::to_string(written) + " of " + std::to_string(pattern.size()) + " bytes went out"
               : "WriteFile failed: " + ErrorCodeText(GetLastError());
        rows.Note("checker: " + farName + " " + why);
        result->outcome = Outcome::CallFailed;
        result->step = farName + " write";
        result->why = why;
        return;
    }
    rows.Note("checker: " + farName + " WriteFile " + QuotedBytes(pattern.data(), pattern.size(), 24) + " -> " +
              std::to_string(written) + " bytes sent back");
}

void PortCheck::QueryLine(RowLog &rows, StepResult *result) {
    int32_t slots[kErrorSlots] = {};
    slots[kErrorId] = options_.port;
    int32_t before[kErrorSlots];
    memcpy(before, slots, sizeof slots);
    const int32_t ok = calls_.getCommError(slots);
    const int32_t mask = slots[kErrorMask];
    const int32_t waiting = slots[kErrorInQueue];
    std::string meaning;
    if (ok == 0)
        meaning = "the query failed: " + ErrorCodeText(static_cast<uint32_t>(mask));
    else
        meaning = (mask == 0 ? std::string("line clean") : "line errors " + LineErrorWords(mask)) + ", " +
                  std::to_string(waiting) + " bytes waiting";
    rows.CallRow("GetCommError32", before, slots, kErrorSlots, ok, meaning);
    rows.DialogRows();
    if (ok == 0) {
        // A query that fails after a short read tells why the read was short;
        // the read stays the failing step.
        if (result->outcome == Outcome::DataError) {
            result->why += "; then GetCommError32 failed: " + ErrorCodeText(static_cast<uint32_t>(mask));
        } else {
            result->step = "GetCommError32";
            result->why = meaning;
        }
        result->outcome = Outcome::CallFailed;
    } else if (result->outcome == Outcome::Clean && mask != 0) {
        result->outcome = Outcome::DataError;
        result->step = "GetCommError32";
        result->why = "the driver reports line errors " + LineErrorWords(mask);
    } else if (result->outcome == Outcome::Clean && waiting != 0) {
        result->outcome = Outcome::DataError;
        result->step = "GetCommError32";
        result->why = std::to_string(waiting) + " more bytes came in than were sent";
    }
}

StepResult PortCheck::Exchange(int round, RowLog &rows) {
    StepResult result;
    const std::string outbound = MakePattern(options_.count, options_.dataBits, round);
    SendThroughLibrary(outbound, rows, &result);
    if (result.outcome == Outcome::CallFailed) return result;
    const std::string sent = outbound.substr(0, static_cast<size_t>(result.sent));

    if (options_.mode == CheckMode::Loopback) {
        if (result.outcome == Outcome::Clean || !sent.empty()) ReceiveThroughLibrary(sent, rows, &result);
    } else {
        ReceiveAtFarEnd(sent, rows, &result);
        if (result.outcome == Outcome::CallFailed) return result;
        const std::string inbound = MakePattern(options_.count, options_.dataBits, round + 5);
        StepResult back;
        SendFromFarEnd(inbound, rows, &back);
        if (back.outcome == Outcome::Clean) ReceiveThroughLibrary(inbound, rows, &back);
        result.verified += back.verified;
        if (result.outcome == Outcome::Clean) {
            result.outcome = back.outcome;
            result.step = back.step;
            result.why = back.why;
            result.nothingBack = back.nothingBack;
        }
        if (back.outcome == Outcome::CallFailed) {
            result.outcome = Outcome::CallFailed;
            result.step = back.step;
            result.why = back.why;
        }
    }
    if (result.outcome == Outcome::CallFailed) return result;
    QueryLine(rows, &result);
    return result;
}

double SecondsSince(const LARGE_INTEGER &start) {
    LARGE_INTEGER now, frequency;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

int PortCheck::Run() {
    const std::string line = LineSummary(options_);
    const bool pair = options_.mode == CheckMode::Pair;
    printf("portcheck: %s on %s%s at %s, %d bytes per exchange, %d exchange%s, reads wait %d ms beyond the line "
           "time\n\n",
           ModeName().c_str(), PortName(options_.port).c_str(),
           pair ? (" with the far end on " + PortName(options_.farPort)).c_str() : "", line.c_str(), options_.count,
           options_.repeat, options_.repeat == 1 ? "" : "s", options_.timeoutMs);
    PrintSlotLegend();

    RowLog rows(true);
    StepResult failure;
    if (pair) {
        std::string problem;
        farEnd_ = OpenFarEnd(options_.farPort, options_, &problem);
        if (farEnd_ == INVALID_HANDLE_VALUE) {
            rows.Note("checker: " + problem);
            printf("\n%s FAILED before OpenComm32: %s\n", ModeName().c_str(), problem.c_str());
            return 1;
        }
        rows.Note("checker: far end " + PortName(options_.farPort) + " opened and set to " + line +
                  ", no flow control, same time-outs");
    }

    bool ready = OpenPort(rows, &failure) && SetLine(rows, &failure) && PreparePort(rows, &failure);

    int exchanges = 0, failedExchanges = 0, silentInARow = 0;
    long long verified = 0, expected = 0;
    StepResult firstError;
    double seconds = 0;
    if (ready) {
        const int progressEvery = options_.repeat >= 10 ? options_.repeat / 10 : 1;
        const int perExchange = options_.count * (pair ? 2 : 1);
        LARGE_INTEGER start;
        QueryPerformanceCounter(&start);
        for (int round = 0; round < options_.repeat; ++round) {
            const bool showAll = round == 0 || options_.verbose;
            if (options_.repeat > 1 && showAll) printf("exchange %d of %d:\n", round + 1, options_.repeat);
            RowLog exchangeRows(showAll);
            const StepResult result = Exchange(round, exchangeRows);
            ++exchanges;
            verified += result.verified;
            expected += perExchange;
            if (result.outcome != Outcome::Clean) {
                if (!showAll) {
                    printf("exchange %d of %d went wrong:\n", round + 1, options_.repeat);
                    exchangeRows.Flush();
                }
                printf("  -> error at %s: %s\n", result.step.c_str(), result.why.c_str());
                if (failedExchanges == 0) firstError = result;
                ++failedExchanges;
            }
            silentInARow = result.nothingBack ? silentInARow + 1 : 0;
            if (options_.repeat > 1 && ((round + 1) % progressEvery == 0 || round + 1 == options_.repeat))
                printf("progress: %d/%d exchanges, %lld of %lld bytes as sent, %d error%s, %.1f s\n", round + 1,
                       options_.repeat, verified, expected, failedExchanges, failedExchanges == 1 ? "" : "s",
                       SecondsSince(start));
            fflush(stdout);
            if (result.outcome == Outcome::CallFailed) {
                failure = result;
                break;
            }
            if (silentInARow >= kSilentExchangesToGiveUp) {
                failure = result;
                failure.why += "; nothing came back " + std::to_string(kSilentExchangesToGiveUp) +
                               " times in a row, so the check stops";
                break;
            }
        }
        seconds = SecondsSince(start);
    }

    StepResult closeFailure;
    if (handle_ > 0) ClosePort(rows, &closeFailure);
    if (farEnd_ != INVALID_HANDLE_VALUE) CloseHandle(farEnd_);

    if (ready && options_.repeat > 1 && seconds > 0) {
        const double lineRate = static_cast<double>(options_.baud) /
                                BitsPerCharacter(options_.dataBits, options_.parity, options_.stopBits);
        printf("\nthroughput: %lld bytes as sent in %.2f s = %.0f bytes/s%s (the line carries %.0f bytes/s each way "
               "at %s); %d of %d exchange%s with errors\n",
               verified, seconds, static_cast<double>(verified) / seconds, pair ? " both ways together" : "", lineRate,
               line.c_str(), failedExchanges, exchanges, exchanges == 1 ? "" : "s");
    }

    printf("\n");
    const std::string mode = ModeName();
    if (!ready || failure.outcome == Outcome::CallFailed) {
        printf("%s FAILED at %s: %s\n", mode.c_str(), failure.step.c_str(), failure.why.c_str());
        if (exchanges > 0)
            printf("  after %d exchange%s: %lld of %lld bytes as sent\n", exchanges, exchanges == 1 ? "" : "s",
                   verified, expected);
        return 1;
    }
    if (failedExchanges > 0) {
        printf("%s FAILED: %d of %d exchange%s with errors, %lld of %lld bytes as sent at %s; first at %s: %s\n",
               mode.c_str(), failedExchanges, exchanges, exchanges == 1 ? "" : "s", verified, expected, line.c_str(),
               firstError.step.c_str(), firstError.why.c_str());
        if (!notTaken_.empty()) printf("  and %s\n", notTaken_.c_str());
        return 1;
    }
    if (closeFailure.outcome != Outcome::Clean) {
        printf("%s FAILED at CloseComm32: %s\n", mode.c_str(), closeFailure.why.c_str());
        return 1;
    }
    if (!notTaken_.empty()) {
        printf("%s NOT AS ASKED: every byte came back as sent, but not at %s: %s\n", mode.c_str(), line.c_str(),
               notTaken_.c_str());
        return kExitSettingsNotTaken;
    }
    const long long each = static_cast<long long>(options_.count) * exchanges;
    const std::string times = exchanges > 1 ? " in " + std::to_string(exchanges) + " exchanges" : "";
    if (pair) {
        printf("pair OK: %lld of %lld bytes %s->%s and %lld of %lld bytes %s->%s at %s%s\n", each, each,
               PortName(options_.port).c_str(), PortName(options_.farPort).c_str(), each, each,
               PortName(options_.farPort).c_str(), PortName(options_.port).c_str(), line.c_str(), times.c_str());
        printf("  checked: every byte compared, at the far end one way and through 3-byte ReadComm32/ReadBuff32 "
               "reads the other; line clean and nothing left waiting after each exchange\n");
    } else {
        printf("loopback OK: %lld of %lld bytes echoed at %s%s\n", each, each, line.c_str(), times.c_str());
        printf("  checked: every byte of the echo compared through 3-byte ReadComm32/ReadBuff32 reads; line clean "
               "and nothing left waiting after each exchange\n");
    }
    return 0;
}

} // namespace

int RunPortCheck(const SevrinportCalls &calls, const CheckOptions &options) {
    PortCheck check(calls, options);
    return check.Run();
}
