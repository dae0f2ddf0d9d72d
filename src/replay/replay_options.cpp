#include "replay_options.h"

#include "../text/c_string.h"

#include <string.h>

namespace {

const char *const kNames[] = {"timing", "on_divergence", "process", "session", "port", "read_timeout_ms"};
const int kOptions = sizeof kNames / sizeof kNames[0];

bool Is(const char *value, size_t length, const char *word) {
    return length == strlen(word) && SameBytes(value, word, length);
}

bool Number(const char *value, size_t length, uint64_t low, uint64_t high, uint64_t *number) {
    if (length == 0 || length > 10) return false;
    uint64_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (value[i] < '0' || value[i] > '9') return false;
        n = n * 10 + static_cast<uint64_t>(value[i] - '0');
    }
    *number = n;
    return n >= low && n <= high;
}

bool Option(int which, const char *value, size_t length, ReplayOptions *o) {
    uint64_t n = 0;
    switch (which) {
    case 0: o->recordedTiming = Is(value, length, "recorded"); return o->recordedTiming || Is(value, length, "fast");
    case 1: o->failOnDivergence = Is(value, length, "fail"); return o->failOnDivergence || Is(value, length, "silent");
    case 2:
        if (!Number(value, length, 1, 0xffffffffu, &n)) return false;
        o->process = static_cast<uint32_t>(n);
        return true;
    case 3:
        if (!Number(value, length, 1, 0x7fffffff, &n)) return false;
        o->session = static_cast<uint32_t>(n);
        return true;
    case 4:
        if (!Number(value, length, 1, 0x7fffffff, &n)) return false;
        o->port = static_cast<int32_t>(n);
        return true;
    default:
        if (!Number(value, length, 0, kReplayMaxTimeoutMs, &n)) return false;
        o->readTimeoutMs = static_cast<uint32_t>(n);
        return true;
    }
}

} // namespace

void DefaultReplayOptions(ReplayOptions *options) {
    memset(options, 0, sizeof *options);
    options->readTimeoutMs = kReplayNoReadTimeout;
}

bool ParseReplayOptions(const char *query, ReplayOptions *options, ReplayRefusal *refusal) {
    DefaultReplayOptions(options);
    if (query == NULL) return true;
    bool given[kOptions] = {false};
    const char *at = query;
    while (*at != '\0') {
        const char *end = strchr(at, '&');
        if (end == NULL) end = at + strlen(at);
        const char *equals = static_cast<const char *>(memchr(at, '=', static_cast<size_t>(end - at)));
        int which = 0;
        if (equals != NULL)
            while (which < kOptions && !Is(at, static_cast<size_t>(equals - at), kNames[which])) ++which;
        if (equals == NULL || which == kOptions)
            return Refuse(refusal, kErrorBadReplayOptions, 0,
                          "an option that is not timing=, on_divergence=, process=, session=, port= or "
                          "read_timeout_ms=");
        if (given[which])
            return Refuse(refusal, kErrorBadReplayOptions, 0, "the option %s= given twice", 0, 0, 0, kNames[which]);
        given[which] = true;
        const size_t length = static_cast<size_t>(end - equals - 1);
        if (!Option(which, equals + 1, length, options))
            return Refuse(refusal, kErrorBadReplayOptions, 0, "the option %s= has a value it does not take", 0, 0, 0,
                          kNames[which]);
        at = *end == '&' ? end + 1 : end;
    }
    return true;
}
