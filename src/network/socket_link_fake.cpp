#include "socket_link_fake.h"

#include "../text/c_string.h"
#include "../thread/last_error.h"

#include <string.h>

FakeLink g_fakeLink;

void FakeLinkReset() {
    memset(&g_fakeLink, 0, sizeof g_fakeLink);
    g_fakeLink.sendLimit = kFakeLinkNoLimit;
    g_fakeLink.nowMs = 1000;
}

void FakeLinkPeerSends(const void *bytes, uint32_t count) {
    FakeLink &l = g_fakeLink;
    if (count > kFakeLinkBytes - l.toClientCount) count = kFakeLinkBytes - l.toClientCount;
    memcpy(l.toClient + l.toClientCount, bytes, count);
    l.toClientCount += count;
}

static void LeaveLastError() {
    if (g_fakeLink.lastErrorLeft != 0) SetThreadLastError(g_fakeLink.lastErrorLeft);
}

uint32_t LinkConnect(const char *host, uint16_t port, uint32_t timeoutMs, LinkSocket *link) {
    FakeLink &l = g_fakeLink;
    LeaveLastError();
    ++l.connects;
    CopyBounded(l.host, host, sizeof l.host);
    l.port = port;
    l.connectTimeoutMs = timeoutMs;
    if (l.connectError != 0) return l.connectError;
    l.open = true;
    *link = 1;
    return 0;
}

uint32_t LinkSend(LinkSocket, const void *bytes, uint32_t count, uint32_t *sent) {
    FakeLink &l = g_fakeLink;
    LeaveLastError();
    uint32_t n = count < l.sendLimit ? count : l.sendLimit;
    if (n > kFakeLinkBytes - l.fromClientCount) n = kFakeLinkBytes - l.fromClientCount;
    memcpy(l.fromClient + l.fromClientCount, bytes, n);
    l.fromClientCount += n;
    if (l.sendLimit != kFakeLinkNoLimit) l.sendLimit -= n;
    *sent = n;
    if (l.peer != NULL && n > 0) l.peer(static_cast<const uint8_t *>(bytes), n);
    return n < count ? l.sendError : 0;
}

LinkOutcome LinkReceive(LinkSocket, void *bytes, uint32_t size, int32_t waitMs, uint32_t *received, uint32_t *error) {
    FakeLink &l = g_fakeLink;
    LeaveLastError();
    *received = 0;
    const uint32_t waiting = l.toClientCount - l.toClientPos;
    if (waiting == 0) {
        if (l.receiveError != 0) {
            *error = l.receiveError;
            return kLinkFailed;
        }
        // A wait with no end on a peer that will say nothing would hang.
        if (waitMs == kLinkWaitForever) {
            *error = kLinkTimedOut;
            return kLinkFailed;
        }
        l.nowMs += static_cast<uint32_t>(waitMs);
        l.waitedMs += static_cast<uint32_t>(waitMs);
        return kLinkWaitedOut;
    }
    uint32_t n = waiting < size ? waiting : size;
    if (l.chunk != 0 && n > l.chunk) n = l.chunk;
    memcpy(bytes, l.toClient + l.toClientPos, n);
    l.toClientPos += n;
    *received = n;
    return kLinkDone;
}

void LinkClose(LinkSocket) {
    LeaveLastError();
    ++g_fakeLink.closes;
    g_fakeLink.open = false;
}

uint32_t LinkNowMs() { return g_fakeLink.nowMs; }
