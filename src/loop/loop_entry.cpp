/*
 * Recognises a loopback entry by its scheme and leaves everything after the question mark to the
 * shared options reader, which works from a table holding only the read time-out.
 */
#include "loop_entry.h"

#include "../device/byte_queue.h"
#include "../text/c_string.h"

#include <string.h>

const char kLoopScheme[] = "loop://";

namespace {

const EntryOption kOptions[] = {kReadTimeoutOption};

} // namespace

const EntryOptions kLoopOptions = OptionTable(kOptions);

bool ParseLoopEntry(const char *text, LoopEntry *entry, EntryReason *reason) {
    entry->readTimeoutMs = kNoReadTimeout;
    if (!StartsWithIgnoringCase(text, kLoopScheme)) return RefuseEntry(reason, "no loop:// at its start");
    const char *rest = text + sizeof kLoopScheme - 1;
    if (*rest != '\0' && *rest != '?') return RefuseEntry(reason, "loop:// takes no host and only ?read_timeout_ms=N");
    EntryOptionValues values;
    if (!ReadEntryOptions(*rest == '?' ? rest + 1 : NULL, kLoopOptions, &values, reason)) return false;
    // Values follow the order of kOptions, so index 0 is its first row.
    entry->readTimeoutMs = values.value[0];
    return true;
}

void DescribeLoopEntry(const char *, BoundedText *text) {
    TextAppend(text, "loopback plug inside the library: every byte written comes back, ");
    TextAppendUnsigned(text, kByteQueueSize);
    TextAppend(text, " bytes queued at most");
}
