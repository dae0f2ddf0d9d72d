#include "port_url.h"

#include "../text/bounded_text.h"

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

// A connect time-out of 0 would fail every open before the server could answer.
const EntryOption kOptions[] = {
    {"connect_timeout_ms", kOptionNumber, 1, kMaxTimeoutMs, kDefaultConnectTimeoutMs, NULL, "milliseconds"},
    kReadTimeoutOption,
    {"write_timeout_ms", kOptionNumber, 0, kMaxTimeoutMs, kDefaultWriteTimeoutMs, NULL, "milliseconds"},
    {"keepalive_ms", kOptionNumber, 0, kMaxKeepAliveMs, kDefaultKeepAliveMs, NULL, "milliseconds"},
    {"reconnect", kOptionNumber, 0, 1, 0, NULL, NULL},
};

const char *Parse(const char *text, PortUrl *url, EntryReason *reason) {
    const char *p = text;
    if (!ReadScheme(&p, &url->kind)) return "no rfc2217:// or socket:// at its start";
    if (const char *refusal = ReadHost(&p, url->host)) return refusal;
    if (*p++ != ':') return "no ':' and port after the host";
    uint32_t port = 0;
    if (!ReadNumber(&p, 65535, &port) || port == 0 || (*p != '\0' && *p != '/' && *p != '?'))
        return "the port is not a number from 1 to 65535";
    url->port = static_cast<uint16_t>(port);
    if (*p == '/') ++p; // a trailing slash, as URLs are often written
    if (*p != '\0' && *p != '?') return "something other than '?' and options after the port";
    EntryOptionValues values;
    if (!ReadEntryOptions(*p == '?' ? p + 1 : NULL, kPortUrlOptions, &values, reason))
        return reason != NULL ? reason->text : "";
    url->connectTimeoutMs = values.value[0];
    url->readTimeoutMs = values.value[1];
    url->writeTimeoutMs = values.value[2];
    url->keepAliveMs = values.value[3];
    url->reconnect = values.value[4];
    return NULL;
}

} // namespace

const EntryOptions kPortUrlOptions = OptionTable(kOptions);

bool HasUrlScheme(const char *text, const char *scheme) { return StartsWithNoCase(text, scheme); }

bool ParsePortUrl(const char *text, PortUrl *url, EntryReason *reason) {
    memset(url, 0, sizeof *url);
    const char *why = Parse(text, url, reason);
    if (why != NULL && reason != NULL && why != reason->text) RefuseEntry(reason, why);
    return why == NULL;
}

void DescribeNetworkEntry(const char *text, BoundedText *said) {
    PortUrl url;
    if (!ParsePortUrl(text, &url)) return;
    TextAppend(said, url.kind == kPortRfc2217
                         ? "network port, RFC 2217 (line settings sent to the server)"
                         : "network port, raw TCP (the line settings are the server's; nothing is sent)");
    TextAppend(said, ": server ");
    TextAppend(said, url.host);
    TextAppend(said, ", TCP port ");
    TextAppendUnsigned(said, url.port);
    TextAppend(said, "; connect time-out ");
    TextAppendUnsigned(said, url.connectTimeoutMs);
    TextAppend(said, url.connectTimeoutMs == kDefaultConnectTimeoutMs ? " ms (the default)" : " ms");
}
