// The calls and their outcomes, as one table that several tests run: with
// the trace on and off, with dialogs shown and kept off. Each case starts
// from a freshly loaded library and a stale last error on the thread, and
// what it observes is everything a caller could see afterwards.
#ifndef SEVRINPORT_TESTS_NATIVE_SUPPORT_CALL_CASES_H
#define SEVRINPORT_TESTS_NATIVE_SUPPORT_CALL_CASES_H

#include <stdint.h>

#include <functional>
#include <string>
#include <vector>

struct CallCase {
    const char *name;
    // Brings the library and the device double to the case's state.
    std::function<void()> setUp;
    // Makes the call on a record of five slots (sentinels beforehand) or on
    // an eight-byte string buffer; returns the call's result.
    std::function<int32_t(int32_t *slots, char *bytes)> call;
};

const std::vector<CallCase> &AllCallCases();

struct Observed {
    int32_t result;
    std::vector<int32_t> slots;
    std::string bytes;
    int32_t handle, portNumber, writeFailures;
    std::string writeBuffer, readBuffer, messageBuffer;
    std::vector<std::string> dialogs; // "body|title", in the order shown
    std::string log;                  // the log file as it is on disk
    uint32_t lastError;               // the thread's, on return
    int deviceCalls;
    std::string deviceWritten; // what the last write handed the device
    // Size of the log file as each dialog came up.
    std::vector<size_t> logSizeAtDialog;
};

bool operator==(const Observed &a, const Observed &b);
std::ostream &operator<<(std::ostream &out, const Observed &o);

// Resets the library, runs the case's set-up, removes any log the set-up
// left, runs `beforeCall` when given, sets a stale last error, makes the
// call and observes.
Observed RunCallCase(const CallCase &c, const std::function<void()> &beforeCall = nullptr);

#endif
