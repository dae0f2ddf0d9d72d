// One TCP connection to a device server, as the network device needs it.
//
// Two sides are linked in: socket_link_win32.cpp in the DLL, which loads
// the sockets library from the system folder on the first connect, and
// socket_link_fake.cpp in the native tests, a scripted peer. Error codes
// are the platform's socket codes (Winsock numbering on both sides), so
// the port logic reports them as it reports any device error.
//
// A connection's sends and its receives may run on two threads at once;
// two sends, or two receives, never do (the network device sees to that).
#ifndef SEVRINPORT_NETWORK_SOCKET_LINK_H
#define SEVRINPORT_NETWORK_SOCKET_LINK_H

#include <stdint.h>

struct LinkSocket {
    uintptr_t socket;
    // The wait the socket's receive is set to, so that a receive with the
    // same wait as the last costs the receive alone; kLinkWaitUnset at first.
    int32_t receiveWaitMs;
};

// A wait with no end, for LinkReceive.
const int32_t kLinkWaitForever = -1;
const int32_t kLinkWaitUnset = -2;

// The codes the network layer itself leaves behind, numbered as the
// platform's sockets library numbers them.
const uint32_t kLinkGracefulClose = 1226;    // ERROR_GRACEFUL_DISCONNECT: the peer closed in order
const uint32_t kLinkConnectionReset = 10054; // WSAECONNRESET: the peer reset the connection
const uint32_t kLinkTimedOut = 10060;        // WSAETIMEDOUT
const uint32_t kLinkUnreachable = 10065;     // WSAEHOSTUNREACH: no address for the name
const uint32_t kLinkOptionRefused = 10042;   // WSAENOPROTOOPT

// How a connection is made and kept.
struct LinkOptions {
    uint32_t connectTimeoutMs; // the whole connect: name, address, handshake
    uint32_t writeTimeoutMs;   // a send that the peer does not take this long fails
    // Silence after which the platform probes the peer, and the gap between
    // its probes; a peer that answers none is gone.
    uint32_t keepAliveMs;
};

// What a connect could not set on the socket, the connection made anyway.
struct LinkRefusals {
    // The code the platform refused a bound on retransmission with, 0 when
    // taken: a writer to a dead path then waits out the platform's own
    // retransmission limit.
    uint32_t retransmitLimit;
};

enum LinkOutcome { kLinkDone, kLinkWaitedOut, kLinkFailed };

// Connects to host (a name or an address) and port within the connect
// time-out. Returns 0 and the connection, or the error code.
uint32_t LinkConnect(const char *host, uint16_t port, const LinkOptions &options, LinkSocket *link,
                     LinkRefusals *refusals);
// Sends every byte, or fails (kLinkTimedOut once the write time-out has
// passed); *sent holds how many the socket took before a failure.
uint32_t LinkSend(LinkSocket *link, const void *bytes, uint32_t count, uint32_t *sent);
// Sends what the socket takes at once, never waiting; returns how many.
uint32_t LinkSendAtOnce(LinkSocket *link, const void *bytes, uint32_t count);
// Waits up to waitMs (0: only what is there, kLinkWaitForever: no limit)
// for bytes, then takes at most size of them. A peer that closed is a
// failure with kLinkGracefulClose, one that reset with kLinkConnectionReset.
LinkOutcome LinkReceive(LinkSocket *link, void *bytes, uint32_t size, int32_t waitMs, uint32_t *received,
                        uint32_t *error);
void LinkClose(LinkSocket *link);

#endif
