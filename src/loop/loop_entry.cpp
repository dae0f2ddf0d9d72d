#include "loop_entry.h"

#include "../text/c_string.h"

#include <string.h>

const char kLoopScheme[] = "loop://";

namespace {

const char kReadTimeout[] = "read_timeout_ms";

bool SameNoCase(const char *text, size_t length, const char *word) {
    char copy[sizeof kReadTimeout + 1];
    if (length >= sizeof copy) return false;
    memcpy(copy, text, length);
    copy[length] = '\0';
    return EqualsIgnoringCase(copy, word);
}

bool Decimal(const char *text, size_t length, uint32_t max, uint32_t *value) {
    if (length == 0) return false;
    uint64_t n = 0;
    for (size_t i = 0; i < length; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        n = n * 10 + static_cast<uint32_t>(text[i] - '0');
        if (n > max) return false;
    }
    *value = static_cast<uint32_t>(n);
    return true;
}

} // namespace

bool ParseLoopEntry(const char *text, LoopEntry *entry) {
    entry->readTimeoutMs = kLoopNoReadTimeout;
    const size_t schemeLength = sizeof kLoopScheme - 1;
    if (strlen(text) < schemeLength || !SameNoCase(text, schemeLength, kLoopScheme)) return false;
    const char *p = text + schemeLength;
    if (*p == '\0') return true;
    if (*p++ != '?') return false;
    bool timed = false;
    for (;;) {
        const size_t length = strcspn(p, "&");
        const char *equals = static_cast<const char *>(memchr(p, '=', length));
        if (equals == NULL || timed || !SameNoCase(p, static_cast<size_t>(equals - p), kReadTimeout)) return false;
        const char *value = equals + 1;
        if (!Decimal(value, length - static_cast<size_t>(value - p), kLoopMaxTimeoutMs, &entry->readTimeoutMs))
            return false;
        timed = true;
        p += length;
        if (*p == '\0') return true;
        ++p;
    }
}
