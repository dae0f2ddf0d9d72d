#include "server_input.h"

#include "telnet.h"

namespace {

// IAC, the command and the option.
const uint32_t kOptionAnswerLength = 3;

void RecordComPortReply(Connection *c, const uint8_t *body, uint32_t length) {
    ComPortReply reply;
    if (!ReadComPortReply(body, length, &reply)) return; // not ours to read
    const uint8_t value = static_cast<uint8_t>(reply.value);
    switch (reply.command) {
    case kComSetBaudRate:
        c->confirmed.baudRate = reply.value;
        if (reply.value != c->asked.baudRate) c->mismatch = true;
        break;
    case kComSetDataSize:
        c->confirmed.dataSize = value;
        if (value != c->asked.dataSize) c->mismatch = true;
        break;
    case kComSetParity:
        c->confirmed.parity = value;
        if (value != c->asked.parity) c->mismatch = true;
        break;
    case kComSetStopSize:
        c->confirmed.stopSize = value;
        if (value != c->asked.stopSize) c->mismatch = true;
        break;
    case kComNotifyLineState: c->lineErrors = static_cast<uint8_t>(c->lineErrors | (value & kLineStateErrors)); return;
    default: return;
    }
    c->confirmedMask = static_cast<uint8_t>(c->confirmedMask | (1u << (reply.command - 1)));
}

void TakeIn(Connection *c, const uint8_t *raw, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (c->url.kind == kPortSocket) {
            StoreReceived(c, raw[i]);
            continue;
        }
        const TelnetEvent e = TelnetDecode(&c->decoder, raw[i]);
        if (e.kind == kTelnetData) {
            StoreReceived(c, e.value);
        } else if (e.kind == kTelnetOption) {
            const TelnetReply r = TelnetNegotiate(&c->negotiation, e.command, e.option);
            const uint8_t answer[kOptionAnswerLength] = {kTelnetIac, r.command, r.option};
            if (r.send) SendToServer(c, answer, kOptionAnswerLength);
        } else if (e.kind == kTelnetSubnegotiation) {
            RecordComPortReply(c, c->decoder.body, c->decoder.length);
        }
    }
}

} // namespace

ReceiveOutcome ReceiveFromServer(Connection *c, int32_t waitMs) {
    if (c->failure != 0) return kReceiveFailed;
    const uint32_t room = kReceivedSize - c->receivedCount;
    if (room == 0) return kReceivedBufferFull;
    uint8_t raw[kChunkSize];
    uint32_t n = 0;
    uint32_t error = 0;
    const LinkOutcome outcome = LinkReceive(c->link, raw, room < kChunkSize ? room : kChunkSize, waitMs, &n, &error);
    if (outcome == kLinkFailed) {
        c->failure = error != 0 ? error : kLinkConnectionReset;
        return kReceiveFailed;
    }
    if (outcome == kLinkWaitedOut) return kReceivedNothing;
    TakeIn(c, raw, n);
    return c->failure != 0 ? kReceiveFailed : kReceivedBytes;
}

void ReceiveAllWaiting(Connection *c) {
    while (ReceiveFromServer(c, 0) == kReceivedBytes) {}
}
