// What one step of the check, or one whole exchange, came to: clean, or
// how, where and why it went wrong, with the bytes it moved.
#ifndef PORTCHECK_STEP_RESULT_H
#define PORTCHECK_STEP_RESULT_H

#include <string>

enum class Outcome { Clean, DataError, CallFailed };

struct StepResult {
    Outcome outcome = Outcome::Clean;
    std::string step; // where it went wrong
    std::string why;
    int sent = 0;     // bytes the port took
    int verified = 0; // bytes that arrived where they should, as sent
    bool nothingBack = false;

    // The one way a step fails. A later failure in the same exchange
    // replaces an earlier one: it is the one the technician can act on.
    void Fail(Outcome how, const std::string &where, const std::string &reason);

    // Folds in the way back of a pair: its bytes always; its failure when
    // the way out was clean, or when a call on the way back failed.
    void Join(const StepResult &back);
};

#endif
