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
        if (n > (max - digit) / 10) return false;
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

bool ReadHost(const char **p, char *host) {
    const char *s = *p;
    const char *end = NULL;
    if (*s == '[') {
        ++s;
        end = strchr(s, ']');
        if (end == NULL) return false;
        *p = end + 1;
    } else {
        end = s + strcspn(s, ":/?&[]@ ");
        *p = end;
    }
    const size_t length = static_cast<size_t>(end - s);
    if (length == 0 || length > kMaxHostLength) return false;
    memcpy(host, s, length);
    host[length] = '\0';
    return true;
}

bool ReadOption(const char **p, PortUrl *url) {
    static const struct {
        const char *name;
        size_t field; // offset of the field in PortUrl
        uint32_t max;
    } kOptions[] = {{"connect_timeout_ms=", offsetof(PortUrl, connectTimeoutMs), kMaxTimeoutMs},
                    {"read_timeout_ms=", offsetof(PortUrl, readTimeoutMs), kMaxTimeoutMs},
                    {"write_timeout_ms=", offsetof(PortUrl, writeTimeoutMs), kMaxTimeoutMs},
                    {"keepalive_ms=", offsetof(PortUrl, keepAliveMs), kMaxKeepAliveMs},
                    {"reconnect=", offsetof(PortUrl, reconnect), 1}};
    for (const auto &option : kOptions) {
        const size_t length = strlen(option.name);
        if (!StartsWithNoCase(*p, option.name)) continue;
        *p += length;
        uint32_t value = 0;
        if (!ReadNumber(p, option.max, &value)) return false;
        memcpy(reinterpret_cast<char *>(url) + option.field, &value, sizeof value);
        return true;
    }
    return false;
}

} // namespace

bool HasUrlScheme(const char *text, const char *scheme) { return StartsWithNoCase(text, scheme); }

bool ParsePortUrl(const char *text, PortUrl *url) {
    memset(url, 0, sizeof *url);
    url->connectTimeoutMs = kDefaultConnectTimeoutMs;
    url->readTimeoutMs = kNoReadTimeout;
    url->writeTimeoutMs = kDefaultWriteTimeoutMs;
    url->keepAliveMs = kDefaultKeepAliveMs;

    const char *p = text;
    if (!ReadScheme(&p, &url->kind)) return false;
    if (!ReadHost(&p, url->host)) return false;
    if (*p++ != ':') return false;
    uint32_t port = 0;
    if (!ReadNumber(&p, 65535, &port) || port == 0) return false;
    url->port = static_cast<uint16_t>(port);
    if (*p == '/') ++p; // a trailing slash, as URLs are often written
    if (*p == '\0') return true;
    if (*p++ != '?') return false;
    for (;;) {
        if (!ReadOption(&p, url)) return false;
        if (*p == '\0') return true;
        if (*p++ != '&') return false;
    }
}
