#include "replay_entry.h"

#include "../text/bounded_text.h"
#include "../text/c_string.h"

#include <string.h>

const char kReplayScheme[] = "replay://";

bool ParseReplayEntry(const char *text, char *path, size_t size, ReplayOptions *options, EntryReason *reason) {
    DefaultReplayOptions(options);
    char scheme[sizeof kReplayScheme];
    CopyBounded(scheme, text, sizeof scheme);
    if (!EqualsIgnoringCase(scheme, kReplayScheme)) return RefuseEntry(reason, "no replay:// at its start");
    const char *rest = text + sizeof kReplayScheme - 1;
    const char *query = strchr(rest, '?');
    const size_t length = query != NULL ? static_cast<size_t>(query - rest) : strlen(rest);
    if (length == 0) return RefuseEntry(reason, "no recording named");
    if (length >= size) return RefuseEntry(reason, "the path is too long");
    memcpy(path, rest, length);
    path[length] = '\0';
    ReplayRefusal refusal;
    if (ParseReplayOptions(query != NULL ? query + 1 : NULL, options, &refusal)) return true;
    return RefuseEntry(reason, refusal.why);
}

void DescribeReplayEntry(const char *text, BoundedText *said) {
    char path[kReplayPathSize];
    ReplayOptions o;
    if (!ParseReplayEntry(text, path, sizeof path, &o)) return;
    TextAppend(said, "replay of the recording \"");
    TextAppend(said, path);
    TextAppend(said, "\" (relative to the DLL's folder unless whole); ");
    TextAppend(said, o.recordedTiming ? "recorded timing" : "as fast as the order allows");
    TextAppend(said, o.failOnDivergence ? "; calls fail on a divergence; " : "; silent on a divergence; ");
    if (o.process != 0) {
        TextAppend(said, "process ");
        TextAppendUnsigned(said, o.process);
    } else {
        TextAppend(said, "the first process");
    }
    TextAppend(said, ", session ");
    TextAppendUnsigned(said, o.session != 0 ? o.session : 1);
    if (o.port != 0) {
        TextAppend(said, " of COM");
        TextAppendUnsigned(said, static_cast<uint32_t>(o.port));
    } else {
        TextAppend(said, " of the number opened");
    }
}
