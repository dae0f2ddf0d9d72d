// Splits what a Telnet peer sends into data, option requests and
// subnegotiations, one byte at a time, so a sequence cut by the network
// anywhere is still read whole. Nothing the peer sends is more than data:
// a subnegotiation longer than the bound is dropped, not stored.
#ifndef SEVRINPORT_NETWORK_TELNET_DECODER_H
#define SEVRINPORT_NETWORK_TELNET_DECODER_H

#include <stdint.h>

// The longest subnegotiation kept, option byte included: the COM-PORT
// replies this library reads carry at most six.
const uint32_t kMaxSubnegotiation = 16;

enum TelnetEventKind {
    kTelnetNone,           // the byte was part of a sequence still open
    kTelnetData,           // value is a data byte
    kTelnetOption,         // command (WILL, WONT, DO, DONT) for option
    kTelnetSubnegotiation, // body[0..length) between IAC SB and IAC SE
    kTelnetDropped         // a subnegotiation too long, or cut by a command: ignored
};

struct TelnetEvent {
    TelnetEventKind kind;
    uint8_t value;   // the data byte
    uint8_t command; // for kTelnetOption
    uint8_t option;  // for kTelnetOption
};

struct TelnetDecoder {
    uint8_t state;
    uint8_t command;
    bool overflow;
    uint32_t length;
    uint8_t body[kMaxSubnegotiation];
};

void TelnetDecoderReset(TelnetDecoder *decoder);
// The event this byte completes; a subnegotiation's body stays in the
// decoder until the next byte.
TelnetEvent TelnetDecode(TelnetDecoder *decoder, uint8_t byte);

#endif
