#include "step_result.h"

void StepResult::Fail(Outcome how, const std::string &where, const std::string &reason) {
    outcome = how;
    step = where;
    why = reason;
}

void StepResult::Join(const StepResult &back) {
    verified += back.verified;
    if (back.outcome == Outcome::Clean) return;
    if (outcome == Outcome::Clean) {
        Fail(back.outcome, back.step, back.why);
        nothingBack = back.nothingBack;
    } else if (back.outcome == Outcome::CallFailed) {
        Fail(Outcome::CallFailed, back.step, back.why);
    }
}
