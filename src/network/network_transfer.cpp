#include "network_transfer.h"

#include "server_input.h"
#include "../thread/last_error.h"
#include "telnet.h"

#include <string.h>

namespace {

// How soon after the server's last bytes a write counts as their answer,
// on the library's wait clock: an exchange loop answers well within it; a
// longer bound lets a write after a pause go out unlooked, into a
// connection that may have gone.
const uint32_t kAnswerWindowMs = 50;

// The data bytes that left whole when a send of an escaped chunk stopped
// after sentRaw of its bytes.
uint32_t DataBytesSent(const uint8_t *data, uint32_t taken, uint32_t sentRaw, PortKind kind) {
    if (kind == kPortSocket) return sentRaw;
    uint32_t raw = 0;
    uint32_t n = 0;
    while (n < taken) {
        raw += data[n] == kTelnetIac ? 2 : 1;
        if (raw > sentRaw) break;
        ++n;
    }
    return n;
}

} // namespace

uint32_t SendData(Connection *c, const void *bytes, uint32_t count, uint32_t *written) {
    const LastErrorKept kept;
    const uint32_t start = WaitClockMs();
    // Only another write, or a settings request, holds the sender.
    const WaitDeadline deadline = c->url.writeTimeoutMs == 0 ? NoDeadline() : DeadlineAfterMs(c->url.writeTimeoutMs);
    // A server that went away is found before more bytes vanish into the
    // network: a look at the socket, what it finds kept for the next read.
    // Only a write that answers what the server has just sent (a request
    // after its reply, the common exchange) skips the look, which would
    // cost as much as the send; and one while another thread receives
    // does not look either, since that thread finds the drop.
    bool look = false;
    {
        const SpinLockHeld held(&c->lock);
        look = !c->heardSinceSend || start - c->heardAtMs >= kAnswerWindowMs;
    }
    // Everything waiting is taken in: a drop sits behind what came before it.
    if (look) ReceiveWaiting(c);
    if (ConnectionFailure(c) != 0) return ConnectionFailure(c);
    if (!TakeRole(&c->sender, deadline)) return kLinkTimedOut;
    const uint8_t *data = static_cast<const uint8_t *>(bytes);
    uint8_t chunk[kChunkSize];
    uint32_t error = 0;
    while (*written < count && error == 0) {
        uint32_t used = 0;
        uint32_t taken = 0;
        const uint8_t *next = data + *written;
        if (c->url.kind == kPortRfc2217) {
            taken = TelnetEscape(next, count - *written, chunk, sizeof chunk, &used);
        } else {
            taken = count - *written < kChunkSize ? count - *written : kChunkSize;
            memcpy(chunk, next, taken);
            used = taken;
        }
        uint32_t sent = 0;
        error = LinkSend(&c->link, chunk, used, &sent);
        *written += error == 0 ? taken : DataBytesSent(next, taken, sent, c->url.kind);
    }
    SpinLockGive(&c->sender);
    {
        const SpinLockHeld held(&c->lock);
        c->heardSinceSend = false;
    }
    // A send that timed out leaves the stream cut anywhere: the connection
    // is as unusable as one reset.
    if (error != 0) RecordFailure(c, error);
    return error;
}

uint32_t ReceiveData(Connection *c, void *bytes, uint32_t count, uint32_t *received) {
    const LastErrorKept kept;
    uint8_t *to = static_cast<uint8_t *>(bytes);
    const WaitDeadline deadline = DeadlineAfterMs(c->url.readTimeoutMs);
    for (;;) {
        const int32_t wait = RemainingMs(deadline);
        uint32_t failure = 0;
        {
            const SpinLockHeld held(&c->lock);
            *received += TakeReceived(c, to + *received, count - *received);
            failure = c->failure;
        }
        if (*received == count) return 0;
        // What came before the connection failed is data like any other;
        // the failure is for the call that finds nothing left.
        if (failure != 0) return *received != 0 ? 0 : failure;
        if (SpinLockTry(&c->receiver)) {
            (void)ReceiveFromServer(c, wait);
            SpinLockGive(&c->receiver);
        } else if (wait != 0) {
            // Another thread receives, and takes in what this one waits for.
            ThreadPause(1);
        }
        if (wait == 0) {
            const SpinLockHeld held(&c->lock);
            *received += TakeReceived(c, to + *received, count - *received);
            return *received == 0 ? c->failure : 0;
        }
    }
}
