// One TCP connection to a device server, as the network device needs it.
//
// Two sides are linked in: socket_link_win32.cpp in the DLL, which loads
// the sockets library from the system folder on the first connect, and
// socket_link_fake.cpp in the native tests, a scripted peer. Error codes
// are the platform's socket codes (Winsock numbering on both sides), so
// the port logic reports them as it reports any device error.
#ifndef SEVRINPORT_NETWORK_SOCKET_LINK_H
#define SEVRINPORT_NETWORK_SOCKET_LINK_H

#include <stdint.h>

typedef uintptr_t LinkSocket;

// A wait with no end, for LinkReceive.
const int32_t kLinkWaitForever = -1;

// The codes the network layer itself leaves behind, numbered as the
// platform's sockets library numbers them.
const uint32_t kLinkConnectionReset = 10054; // WSAECONNRESET: the peer closed or reset
const uint32_t kLinkTimedOut = 10060;        // WSAETIMEDOUT
const uint32_t kLinkUnreachable = 10065;     // WSAEHOSTUNREACH: no address for the name

enum LinkOutcome { kLinkDone, kLinkWaitedOut, kLinkFailed };

// Connects to host (a name or an address) and port within timeoutMs.
// Returns 0 and the connection, or the error code.
uint32_t LinkConnect(const char *host, uint16_t port, uint32_t timeoutMs, LinkSocket *link);
// Sends every byte or fails; *sent holds how many left before a failure.
uint32_t LinkSend(LinkSocket link, const void *bytes, uint32_t count, uint32_t *sent);
// Waits up to waitMs (0: only what is there, kLinkWaitForever: no limit)
// for bytes, then takes at most size of them. A peer that closed is a
// failure with kLinkConnectionReset.
LinkOutcome LinkReceive(LinkSocket link, void *bytes, uint32_t size, int32_t waitMs, uint32_t *received,
                        uint32_t *error);
void LinkClose(LinkSocket link);
// A millisecond clock for deadlines; it may wrap.
uint32_t LinkNowMs();

#endif
