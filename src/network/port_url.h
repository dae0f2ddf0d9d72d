// A mapped port's address as the settings file gives it:
//   rfc2217://HOST:PORT[?OPTION&OPTION...]   Telnet with the COM-PORT option
//   socket://HOST:PORT[?OPTION&OPTION...]    raw TCP, settings kept on the server
// HOST is a name, an IPv4 address or an IPv6 address in brackets. Options:
//   connect_timeout_ms=N  one budget for the open (connect, negotiate, the
//                         server's first answer) and one for each
//                         settings call's confirmations (default 3000,
//                         at least 1)
//   read_timeout_ms=N     a read ends after N ms with what came (default:
//                         no time-out, a read waits for all it asked)
//   write_timeout_ms=N    a write the server does not take in N ms fails
//                         (default 30000; 0: no time-out)
//   keepalive_ms=N        after N ms of silence the connection is probed,
//                         then every N ms (default 5000; 0: no probes;
//                         at most 3600000)
//   reconnect=1           after a drop, each call that needs the server
//                         connects again (default 0: the port stays failed)
#ifndef SEVRINPORT_NETWORK_PORT_URL_H
#define SEVRINPORT_NETWORK_PORT_URL_H

#include "../options/entry_options.h"
#include "../settings/settings_parser.h"
#include "../text/bounded_text.h"

#include <stddef.h>
#include <stdint.h>

enum PortKind { kPortRfc2217, kPortSocket };

const uint32_t kDefaultConnectTimeoutMs = 3000;
const uint32_t kDefaultWriteTimeoutMs = 30000;
const uint32_t kDefaultKeepAliveMs = 5000;
// An hour: probes further apart would not find a dead path in good time.
const uint32_t kMaxKeepAliveMs = 3600000u;
const size_t kMaxHostLength = 255;
// The longest map entry read, its terminating zero included.
const size_t kMaxPortUrlLength = kMaxSettingValue + 1;

struct PortUrl {
    PortKind kind;
    char host[kMaxHostLength + 1]; // without the brackets of an IPv6 address
    uint16_t port;
    uint32_t connectTimeoutMs;
    uint32_t readTimeoutMs;  // kNoReadTimeout when none
    uint32_t writeTimeoutMs; // 0 when none
    uint32_t keepAliveMs;    // 0 when off
    uint32_t reconnect;      // 1: connect again after a drop
};

// The options above, as the one options reader takes them.
extern const EntryOptions kPortUrlOptions;

// Whether text starts with scheme (as "rfc2217://"), matched without case.
bool HasUrlScheme(const char *text, const char *scheme);

// False for anything that is not exactly one of the forms above: a port map
// entry with a typo must not open something else. An option is given at
// most once, within its range. reason, when asked for, says what is wrong
// ("no host").
bool ParsePortUrl(const char *text, PortUrl *url, EntryReason *reason = NULL);

// What a URL that parses is, in the port checker's words.
void DescribeNetworkEntry(const char *text, BoundedText *said);

#endif
