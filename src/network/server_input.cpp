#include "server_input.h"

#include "telnet.h"

namespace {

// IAC, the command and the option.
const uint32_t kOptionAnswerLength = 3;

struct Answers {
    uint8_t bytes[kChunkSize];
    uint32_t count;
};

void RecordSetting(Connection *c, uint8_t command, uint32_t value) {
    if (c->owed[command] == 0) return; // nothing asked: not an answer
    // An answer to an earlier request, late: the last request is still owed.
    if (--c->owed[command] != 0) return;
    const uint8_t bit = static_cast<uint8_t>(1u << (command - 1));
    const uint8_t byte = static_cast<uint8_t>(value);
    if (c->askedCurrent & bit) {
        switch (command) {
        case kComSetBaudRate: c->current.baudRate = value; break;
        case kComSetDataSize: c->current.dataSize = byte; break;
        case kComSetParity: c->current.parity = byte; break;
        default: c->current.stopSize = byte; break;
        }
        c->currentMask = static_cast<uint8_t>(c->currentMask | bit);
        return;
    }
    bool same = false;
    switch (command) {
    case kComSetBaudRate:
        c->confirmed.baudRate = value;
        same = value == c->asked.baudRate;
        break;
    case kComSetDataSize:
        c->confirmed.dataSize = byte;
        same = byte == c->asked.dataSize;
        break;
    case kComSetParity:
        c->confirmed.parity = byte;
        same = byte == c->asked.parity;
        break;
    default:
        c->confirmed.stopSize = byte;
        same = byte == c->asked.stopSize;
        break;
    }
    if (!same) c->mismatch = true;
    c->confirmedMask = static_cast<uint8_t>(c->confirmedMask | bit);
}

void RecordComPortReply(Connection *c, const uint8_t *body, uint32_t length) {
    if (length >= 2 && body[0] == kOptionComPort) {
        // Codes a client sends: a peer sending them back is an echo.
        if (body[1] < kComServerOffset) c->echoed = true;
        if (body[1] > kComServerOffset) c->serverShown = true;
    }
    ComPortReply reply;
    if (!ReadComPortReply(body, length, &reply)) return; // not ours to read
    if (reply.command == kComNotifyLineState) {
        c->lineErrors = static_cast<uint8_t>(c->lineErrors | (reply.value & kLineStateErrors));
        return;
    }
    if (reply.command >= kComSetBaudRate && reply.command <= kComSetStopSize)
        RecordSetting(c, reply.command, reply.value);
}

void TakeIn(Connection *c, const uint8_t *raw, uint32_t count, Answers *answers) {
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
            // Each request is at least as long as its answer, so they fit.
            if (r.send && answers->count + kOptionAnswerLength <= sizeof answers->bytes) {
                answers->bytes[answers->count++] = kTelnetIac;
                answers->bytes[answers->count++] = r.command;
                answers->bytes[answers->count++] = r.option;
            }
        } else if (e.kind == kTelnetSubnegotiation) {
            RecordComPortReply(c, c->decoder.body, c->decoder.length);
        }
    }
}

} // namespace

ReceiveOutcome ReceiveFromServer(Connection *c, int32_t waitMs, uint32_t *taken) {
    uint32_t room = 0;
    {
        const SpinLockHeld held(&c->lock);
        if (c->failure != 0) return kReceiveFailed;
        room = kReceivedSize - c->receivedCount;
    }
    // Readers only make room, and this thread alone stores.
    if (room == 0) return kReceivedBufferFull;
    uint8_t raw[kChunkSize];
    uint32_t n = 0;
    uint32_t error = 0;
    const LinkOutcome outcome = LinkReceive(&c->link, raw, room < kChunkSize ? room : kChunkSize, waitMs, &n, &error);
    if (outcome == kLinkFailed) {
        RecordFailure(c, error != 0 ? error : kLinkConnectionReset);
        return kReceiveFailed;
    }
    if (outcome == kLinkWaitedOut) return kReceivedNothing;
    if (taken != NULL) *taken = n;
    Answers answers;
    answers.count = 0;
    const uint32_t heardAt = WaitClockMs();
    {
        const SpinLockHeld held(&c->lock);
        TakeIn(c, raw, n, &answers);
        c->heardSinceSend = true;
        c->heardAtMs = heardAt;
    }
    // Dropped when a writer holds the socket or it is full: never waited for.
    if (answers.count != 0 && SpinLockTry(&c->sender)) {
        (void)LinkSendAtOnce(&c->link, answers.bytes, answers.count);
        SpinLockGive(&c->sender);
    }
    return kReceivedBytes;
}

void ReceiveWaiting(Connection *c) {
    if (!SpinLockTry(&c->receiver)) return;
    // As many bytes as fill the data buffer, at most.
    uint32_t taken = 0;
    while (taken < kReceivedSize) {
        uint32_t n = 0;
        if (ReceiveFromServer(c, 0, &n) != kReceivedBytes) break;
        taken += n;
    }
    SpinLockGive(&c->receiver);
}
