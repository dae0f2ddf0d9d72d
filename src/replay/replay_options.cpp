#include "replay_options.h"

#include <string.h>

namespace {

const char *const kTimings[] = {"fast", "recorded", NULL};
const char *const kDivergences[] = {"silent", "fail", NULL};

// A process, a session and a port of 0 are the defaults: the first, the
// first, and the number opened; none is a value to give.
const EntryOption kOptions[] = {
    {"timing", kOptionWord, 0, 0, 0, kTimings, NULL},
    {"on_divergence", kOptionWord, 0, 0, 0, kDivergences, NULL},
    {"process", kOptionNumber, 1, 0xffffffffu, 0, NULL, NULL},
    {"session", kOptionNumber, 1, 0x7fffffff, 0, NULL, NULL},
    {"port", kOptionNumber, 1, 0x7fffffff, 0, NULL, NULL},
    kReadTimeoutOption,
};

} // namespace

const EntryOptions kReplayOptions = OptionTable(kOptions);

void DefaultReplayOptions(ReplayOptions *options) {
    memset(options, 0, sizeof *options);
    options->readTimeoutMs = kNoReadTimeout;
}

bool ParseReplayOptions(const char *query, ReplayOptions *options, ReplayRefusal *refusal) {
    DefaultReplayOptions(options);
    EntryOptionValues values;
    EntryReason reason;
    if (!ReadEntryOptions(query, kReplayOptions, &values, &reason))
        return Refuse(refusal, kErrorBadReplayOptions, 0, "%s", 0, 0, 0, reason.text);
    options->recordedTiming = values.value[0] == 1;
    options->failOnDivergence = values.value[1] == 1;
    options->process = values.value[2];
    options->session = values.value[3];
    options->port = static_cast<int32_t>(values.value[4]);
    options->readTimeoutMs = values.value[5];
    return true;
}
