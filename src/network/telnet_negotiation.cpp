#include "telnet_negotiation.h"

#include "telnet.h"

#include <string.h>

namespace {

const uint8_t kOptions[kNegotiatedOptions] = {kOptionBinary, kOptionSuppressGoAhead, kOptionComPort};
const int kComPort = 2;

int IndexOf(uint8_t option) {
    for (int i = 0; i < kNegotiatedOptions; ++i)
        if (kOptions[i] == option) return i;
    return -1;
}

TelnetReply Reply(uint8_t command, uint8_t option) {
    TelnetReply r = {true, command, option};
    return r;
}

// The peer says yes or no to one side of an option; yes and no are
// answered only when they are news and not the answer to our own request.
TelnetReply Settle(OptionSide *side, bool yes, uint8_t agree, uint8_t refuse, uint8_t option) {
    const bool answered = side->asked;
    side->asked = false;
    if (yes == side->on) return TelnetReply{false, 0, 0};
    side->on = yes;
    if (answered) return TelnetReply{false, 0, 0};
    return Reply(yes ? agree : refuse, option);
}

} // namespace

void TelnetNegotiationReset(TelnetNegotiation *n) { memset(n, 0, sizeof *n); }

uint32_t TelnetOpeningRequests(TelnetNegotiation *n, uint8_t *out, uint32_t size) {
    // IAC, the command and the option; WILL and DO for each option.
    const uint32_t kRequestLength = 3;
    uint32_t used = 0;
    for (int i = 0; i < kNegotiatedOptions && used + 2 * kRequestLength <= size; ++i) {
        out[used++] = kTelnetIac;
        out[used++] = kTelnetWill;
        out[used++] = kOptions[i];
        n->ours[i].asked = true;
        // This library performs the COM-PORT option and the server agrees:
        // it is offered, never asked of the server.
        if (kOptions[i] == kOptionComPort) continue;
        out[used++] = kTelnetIac;
        out[used++] = kTelnetDo;
        out[used++] = kOptions[i];
        n->theirs[i].asked = true;
    }
    return used;
}

TelnetReply TelnetNegotiate(TelnetNegotiation *n, uint8_t command, uint8_t option) {
    const int i = IndexOf(option);
    if (i < 0) {
        // Refused, whatever it is; a refusal needs no answer.
        if (command == kTelnetWill) return Reply(kTelnetDont, option);
        if (command == kTelnetDo) return Reply(kTelnetWont, option);
        return TelnetReply{false, 0, 0};
    }
    switch (command) {
    case kTelnetDo: return Settle(&n->ours[i], true, kTelnetWill, kTelnetWont, option);
    case kTelnetDont:
        if (i == kComPort && n->ours[i].asked) n->comPortRefused = true;
        return Settle(&n->ours[i], false, kTelnetWill, kTelnetWont, option);
    case kTelnetWill: return Settle(&n->theirs[i], true, kTelnetDo, kTelnetDont, option);
    default: return Settle(&n->theirs[i], false, kTelnetDo, kTelnetDont, option);
    }
}

bool TelnetComPortAccepted(const TelnetNegotiation *n) { return n->ours[kComPort].on || n->theirs[kComPort].on; }
