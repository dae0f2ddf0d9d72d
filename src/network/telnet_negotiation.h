// Which Telnet options are on, each side, and the answer owed to each
// request of the peer. Only binary transmission, suppress-go-ahead and the
// COM-PORT option are taken; every other option is refused. A request is
// answered only when it changes something, so two peers never loop.
#ifndef SEVRINPORT_NETWORK_TELNET_NEGOTIATION_H
#define SEVRINPORT_NETWORK_TELNET_NEGOTIATION_H

#include <stdint.h>

struct OptionSide {
    bool asked; // this side's request was sent and not yet answered
    bool on;
};

// Binary transmission, suppress-go-ahead and COM-PORT.
const int kNegotiatedOptions = 3;

struct TelnetNegotiation {
    OptionSide ours[kNegotiatedOptions];   // options this library performs (it sent WILL)
    OptionSide theirs[kNegotiatedOptions]; // options the peer performs (this library sent DO)
    bool comPortRefused;                   // the peer answered DONT to our WILL COM-PORT
};

struct TelnetReply {
    bool send;
    uint8_t command;
    uint8_t option;
};

// Nothing on; the requests to send first are those of TelnetOpeningRequests.
void TelnetNegotiationReset(TelnetNegotiation *n);
// The bytes that open the negotiation, and marks them asked; returns the count.
uint32_t TelnetOpeningRequests(TelnetNegotiation *n, uint8_t *out, uint32_t size);
// The peer's WILL, WONT, DO or DONT for option, and what it needs in answer.
TelnetReply TelnetNegotiate(TelnetNegotiation *n, uint8_t command, uint8_t option);
// The COM-PORT option is in use when either side took it on.
bool TelnetComPortAccepted(const TelnetNegotiation *n);

#endif
