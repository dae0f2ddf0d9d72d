#include "replay_entry.h"

#include <string.h>

const char kReplayScheme[] = "replay://";

bool ParseReplayEntry(const char *text, char *path, size_t size, ReplayOptions *options, const char **reason) {
    static ReplayRefusal refusal;
    const char *rest = text + sizeof kReplayScheme - 1;
    const char *query = strchr(rest, '?');
    const size_t length = query != NULL ? static_cast<size_t>(query - rest) : strlen(rest);
    if (length == 0) {
        *reason = "no recording named";
        return false;
    }
    if (length >= size) {
        *reason = "the path is too long";
        return false;
    }
    memcpy(path, rest, length);
    path[length] = '\0';
    DefaultReplayOptions(options);
    if (ParseReplayOptions(query != NULL ? query + 1 : NULL, options, &refusal)) return true;
    *reason = refusal.why;
    return false;
}
