#include "port_url.h"

#include <string.h>

namespace {

// Scheme and option names match without case, as a technician may type them.
bool StartsWithNoCase(const char *text, const char *prefix) {
    for (; *prefix != '\0'; ++text, ++prefix) {
        const char c = (*text >= 'A' && *text <= 'Z') ? static_cast<char>(*text - 'A' + 'a') : *text;
        if (c != *prefix) return false;
    }
    return true;
}

// Reads a decimal number of at most max from *p, moving past it.
bool ReadNumber(const char **p, uint32_t max, uint32_t *value) {
    const char *s = *p;
    uint32_t n = 0;
    if (*s < '0' || *s > '9') return false;
    while (*s >= '0' && *s <= '9') {
        const uint32_t digit = static_cast<uint32_t>(*s - '0');
        if (digit > max || n > (max - digit) / 10) return false;
        n = n * 10 + digit;
        ++s;
    }
    *p = s;
    *value = n;
    return true;
}

bool ReadScheme(const char **p, PortKind *kind) {
    static const struct {
        const char *prefix;
        PortKind kind;
    } kSchemes[] = {{"rfc2217://", kPortRfc2217}, {"socket://", kPortSocket}};
    for (const auto &scheme : kSchemes) {
        const size_t length = strlen(scheme.prefix);
        if (StartsWithNoCase(*p, scheme.prefix)) {
            *kind = scheme.kind;
            *p += length;
            return true;
        }
    }
    return false;
}

const char *ReadHost(const char **p, char *host) {
    const char *s = *p;
    const char *end = NULL;
    if (*s == '[') {
        ++s;
        end = strchr(s, ']');
        if (end == NULL) return "an IPv6 address without its closing ']'";
        *p = end + 1;
    } else {
        end = s + strcspn(s, ":/?&[]@ ");
        *p = end;
    }
    const size_t length = static_cast<size_t>(end - s);
    if (length == 0) return "no host";
    if (length > kMaxHostLength) return "a host name longer than 255 characters";
    memcpy(host, s, length);
    host[length] = '\0';
    return NULL;
}

struct Option {
    const char *name;
    uint32_t minimum;
    uint32_t maximum;
    size_t field; // offset of the field in PortUrl
    const char *refusal;
};

// A connect time-out of 0 would fail every open before the server could answer.
const Option kOptions[] = {
    {"connect_timeout_ms=", 1, kMaxTimeoutMs, offsetof(PortUrl, connectTimeoutMs),
     "connect_timeout_ms is not a whole number of milliseconds from 1 to 86400000"},
    {"read_timeout_ms=", 0, kMaxTimeoutMs, offsetof(PortUrl, readTimeoutMs),
     "read_timeout_ms is not a whole number of milliseconds from 0 to 86400000"},
    {"write_timeout_ms=", 0, kMaxTimeoutMs, offsetof(PortUrl, writeTimeoutMs),
     "write_timeout_ms is not a whole number of milliseconds from 0 to 86400000"},
    {"keepalive_ms=", 0, kMaxKeepAliveMs, offsetof(PortUrl, keepAliveMs),
     "keepalive_ms is not a whole number of milliseconds from 0 to 3600000"},
    {"reconnect=", 0, 1, offsetof(PortUrl, reconnect), "reconnect is not 0 or 1"},
};
const size_t kOptionCount = sizeof kOptions / sizeof kOptions[0];

const char *ReadOption(const char **p, PortUrl *url, bool *given) {
    for (size_t i = 0; i < kOptionCount; ++i) {
        const Option &option = kOptions[i];
        if (!StartsWithNoCase(*p, option.name)) continue;
        *p += strlen(option.name);
        uint32_t value = 0;
        if (!ReadNumber(p, option.maximum, &value) || value < option.minimum) return option.refusal;
        if (**p != '\0' && **p != '&') return option.refusal;
        // Two values for one option: neither can be taken for what was meant.
        if (given[i]) return "an option given twice";
        given[i] = true;
        memcpy(reinterpret_cast<char *>(url) + option.field, &value, sizeof value);
        return NULL;
    }
    return "an unknown option (connect_timeout_ms, read_timeout_ms, write_timeout_ms, keepalive_ms and reconnect "
           "are known)";
}

const char *Parse(const char *text, PortUrl *url) {
    const char *p = text;
    if (!ReadScheme(&p, &url->kind)) return "no rfc2217:// or socket:// at its start";
    if (const char *refusal = ReadHost(&p, url->host)) return refusal;
    if (*p++ != ':') return "no ':' and port after the host";
    uint32_t port = 0;
    if (!ReadNumber(&p, 65535, &port) || port == 0 || (*p != '\0' && *p != '/' && *p != '?'))
        return "the port is not a number from 1 to 65535";
    url->port = static_cast<uint16_t>(port);
    if (*p == '/') ++p; // a trailing slash, as URLs are often written
    if (*p == '\0') return NULL;
    if (*p++ != '?') return "something other than '?' and options after the port";
    bool given[kOptionCount] = {};
    for (;;) {
        if (const char *refusal = ReadOption(&p, url, given)) return refusal;
        if (*p == '\0') return NULL;
        ++p; // the '&' ReadOption stopped at
    }
}

} // namespace

bool HasUrlScheme(const char *text, const char *scheme) { return StartsWithNoCase(text, scheme); }

bool ParsePortUrl(const char *text, PortUrl *url, const char **refusal) {
    memset(url, 0, sizeof *url);
    url->connectTimeoutMs = kDefaultConnectTimeoutMs;
    url->readTimeoutMs = kNoReadTimeout;
    url->writeTimeoutMs = kDefaultWriteTimeoutMs;
    url->keepAliveMs = kDefaultKeepAliveMs;
    const char *why = Parse(text, url);
    if (refusal != NULL) *refusal = why;
    return why == NULL;
}
