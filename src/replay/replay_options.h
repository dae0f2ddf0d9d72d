// The options of a replayed port, as its map entry gives them after the
// recording's path: replay://PATH?timing=recorded&on_divergence=fail.
//
//   timing=fast|recorded       recorded: the device's answers keep the gaps
//                              the trace shows between reads that returned
//                              data (default fast: as soon as they are due)
//   on_divergence=silent|fail  fail: once the application leaves the
//                              recording, or reads past its end, every call
//                              fails (default silent: the device says no more)
//   process=PID                the process of the trace (default: its first)
//   session=N                  the Nth session of the port in it (default 1)
//   port=N                     the COM number recorded (default: the one opened)
//   read_timeout_ms=N          a read ends after N ms with what came (default:
//                              it waits, as on a silent device)
#ifndef SEVRINPORT_REPLAY_REPLAY_OPTIONS_H
#define SEVRINPORT_REPLAY_REPLAY_OPTIONS_H

#include "../options/entry_options.h"
#include "replay_refusal.h"

#include <stdint.h>

// The code an entry whose options do not parse is refused with:
// ERROR_BAD_PATHNAME, as for a network port's entry.
const uint32_t kErrorBadReplayOptions = 161;

struct ReplayOptions {
    bool recordedTiming;
    bool failOnDivergence;
    uint32_t process; // 0: the first
    uint32_t session; // 0: the first
    int32_t port;     // 0: the number opened
    uint32_t readTimeoutMs;
};

// The options above, as the one options reader takes them.
extern const EntryOptions kReplayOptions;

void DefaultReplayOptions(ReplayOptions *options);
// The text after the '?' (NULL for none). False, with the refusal, for
// anything the options reader refuses (../options/entry_options.h).
bool ParseReplayOptions(const char *query, ReplayOptions *options, ReplayRefusal *refusal);

#endif
