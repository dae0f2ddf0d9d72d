#include "telnet_decoder.h"

#include "telnet.h"

#include <string.h>

namespace {

enum State : uint8_t { kData, kCommand, kOptionByte, kSub, kSubCommand };

TelnetEvent Event(TelnetEventKind kind) {
    TelnetEvent e = {kind, 0, 0, 0};
    return e;
}

// One byte more of a subnegotiation's body, or the mark that it overflowed.
void AddToBody(TelnetDecoder *d, uint8_t byte) {
    if (d->length < kMaxSubnegotiation) {
        d->body[d->length++] = byte;
    } else {
        d->overflow = true;
    }
}

} // namespace

void TelnetDecoderReset(TelnetDecoder *decoder) { memset(decoder, 0, sizeof *decoder); }

TelnetEvent TelnetDecode(TelnetDecoder *d, uint8_t byte) {
    switch (d->state) {
    case kData:
        if (byte == kTelnetIac) {
            d->state = kCommand;
            return Event(kTelnetNone);
        } else {
            TelnetEvent e = Event(kTelnetData);
            e.value = byte;
            return e;
        }
    case kCommand:
        if (byte == kTelnetIac) {
            d->state = kData;
            TelnetEvent e = Event(kTelnetData);
            e.value = byte;
            return e;
        }
        if (byte >= kTelnetWill && byte <= kTelnetDont) {
            d->command = byte;
            d->state = kOptionByte;
        } else if (byte == kTelnetSb) {
            d->length = 0;
            d->overflow = false;
            d->state = kSub;
        } else {
            d->state = kData; // NOP, GA and the other one-byte commands mean nothing here
        }
        return Event(kTelnetNone);
    case kOptionByte: {
        d->state = kData;
        TelnetEvent e = Event(kTelnetOption);
        e.command = d->command;
        e.option = byte;
        return e;
    }
    case kSub:
        if (byte == kTelnetIac) {
            d->state = kSubCommand;
        } else {
            AddToBody(d, byte);
        }
        return Event(kTelnetNone);
    default: // kSubCommand
        if (byte == kTelnetIac) {
            AddToBody(d, byte);
            d->state = kSub;
            return Event(kTelnetNone);
        }
        d->state = kData;
        if (byte == kTelnetSe && !d->overflow) return Event(kTelnetSubnegotiation);
        if (byte != kTelnetSe) {
            // A command inside a subnegotiation ends it unread; the command
            // itself is read as if the subnegotiation had been closed.
            d->state = kCommand;
            TelnetEvent e = TelnetDecode(d, byte);
            if (e.kind == kTelnetNone) e.kind = kTelnetDropped;
            return e;
        }
        return Event(kTelnetDropped);
    }
}
