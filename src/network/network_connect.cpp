/*
 * Brings a connection slot from its parsed URL to a working link: the socket first, then for
 * rfc2217 the COM-PORT handshake. Both steps share one deadline, so the handshake gets only the
 * time the socket left.
 */
#include "network_connect.h"

#include "com_port_handshake.h"

#include <string.h>

namespace {

LinkOptions OptionsOf(const PortUrl &url) {
    LinkOptions o;
    o.connectTimeoutMs = url.connectTimeoutMs;
    o.writeTimeoutMs = url.writeTimeoutMs;
    o.keepAliveMs = url.keepAliveMs;
    return o;
}

} // namespace

uint32_t ConnectSocket(Connection *c, const WaitDeadline &deadline) {
    LinkRefusals refusals;
    LinkOptions options = OptionsOf(c->url);
    // With 300 ms left of a 5000 ms time-out the link is given 300; with none left the call times
    // out without trying.
    const int32_t left = RemainingMs(deadline);
    options.connectTimeoutMs = static_cast<uint32_t>(left);
    const uint32_t error =
        left == 0 ? kLinkTimedOut : LinkConnect(c->url.host, c->url.port, options, &c->link, &refusals);
    if (error != 0) return error;
    c->retransmitRefusal = refusals.retransmitLimit;
    // Reached only once the link is up, so a failed attempt leaves the earlier failure in place.
    const SpinLockHeld held(&c->lock);
    c->connected = true;
    TelnetDecoderReset(&c->decoder);
    TelnetNegotiationReset(&c->negotiation);
    c->serverShown = false;
    c->echoed = false;
    c->heardSinceSend = false;
    memset(c->owed, 0, sizeof c->owed);
    c->failure = 0;
    return 0;
}

uint32_t ConnectToServer(Connection *c, const WaitDeadline &deadline) {
    const uint32_t error = ConnectSocket(c, deadline);
    if (error != 0 || c->url.kind != kPortRfc2217) return error;
    return NegotiateComPort(c, deadline);
}
