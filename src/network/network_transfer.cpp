#include "network_transfer.h"

#include "server_input.h"
#include "../thread/last_error.h"
#include "telnet.h"

#include <string.h>

namespace {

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
    // A server that went away is found here rather than after the bytes
    // vanished into the network.
    ReceiveAllWaiting(c);
    if (c->failure != 0) return c->failure;
    const uint8_t *data = static_cast<const uint8_t *>(bytes);
    uint8_t chunk[kChunkSize];
    while (*written < count) {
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
        const uint32_t error = LinkSend(c->link, chunk, used, &sent);
        if (error != 0) {
            c->failure = error;
            *written += DataBytesSent(next, taken, sent, c->url.kind);
            return error;
        }
        *written += taken;
    }
    return 0;
}

uint32_t ReceiveData(Connection *c, void *bytes, uint32_t count, uint32_t *received) {
    const LastErrorKept kept;
    uint8_t *to = static_cast<uint8_t *>(bytes);
    const uint32_t start = LinkNowMs();
    for (;;) {
        *received += TakeReceived(c, to + *received, count - *received);
        if (*received == count) break;
        // What came before the connection failed is still handed out.
        if (c->failure != 0) return c->failure;
        const bool timed = c->url.readTimeoutMs != kNoReadTimeout;
        const int32_t wait = timed ? RemainingMs(start, c->url.readTimeoutMs) : kLinkWaitForever;
        const ReceiveOutcome r = ReceiveFromServer(c, wait);
        if (r == kReceivedNothing && timed && wait == 0) break;
    }
    return 0;
}
