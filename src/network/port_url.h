// A mapped port's address as the settings file gives it:
//   rfc2217://HOST:PORT[?OPTION&OPTION...]   Telnet with the COM-PORT option
//   socket://HOST:PORT[?OPTION&OPTION...]    raw TCP, settings kept on the server
// HOST is a name, an IPv4 address or an IPv6 address in brackets. Options:
//   connect_timeout_ms=N  how long to wait for the server to connect,
//                         negotiate or confirm a setting (default 3000)
//   read_timeout_ms=N     a read ends after N ms with what came (default:
//                         no time-out, a read waits for all it asked)
#ifndef SEVRINPORT_NETWORK_PORT_URL_H
#define SEVRINPORT_NETWORK_PORT_URL_H

#include <stddef.h>
#include <stdint.h>

enum PortKind { kPortRfc2217, kPortSocket };

const uint32_t kDefaultConnectTimeoutMs = 3000;
const uint32_t kNoReadTimeout = 0xffffffffu;
// The longest time-out the map takes: a day.
const uint32_t kMaxTimeoutMs = 86400000u;
const size_t kMaxHostLength = 255;
// The longest map entry read, its terminating zero included.
const size_t kMaxPortUrlLength = 512;

struct PortUrl {
    PortKind kind;
    char host[kMaxHostLength + 1]; // without the brackets of an IPv6 address
    uint16_t port;
    uint32_t connectTimeoutMs;
    uint32_t readTimeoutMs; // kNoReadTimeout when none
};

// Whether text starts with scheme (as "rfc2217://"), matched without case.
bool HasUrlScheme(const char *text, const char *scheme);

// False for anything that is not exactly one of the forms above: a port map
// entry with a typo must not open something else.
bool ParsePortUrl(const char *text, PortUrl *url);

#endif
