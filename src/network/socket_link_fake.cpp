#include "socket_link_fake.h"

#include "../text/c_string.h"
#include "../thread/last_error.h"
#include "../thread/wait_clock_fake.h"

#include <string.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

FakeLink g_fakeLink;

namespace {

std::mutex g_lock;
std::condition_variable g_arrived;
// A send's callback answers with FakeLinkPeerSends on the thread that holds
// the lock already.
thread_local int t_held;

// Holds the link's lock unless this thread holds it.
class Held {
public:
    Held() : lock_(g_lock, std::defer_lock) {
        if (t_held++ == 0) lock_.lock();
    }
    ~Held() { --t_held; }
    Held(const Held &) = delete;
    Held &operator=(const Held &) = delete;
    // Waits, the lock given up meanwhile, until done() or for limit.
    template <class Done> void Wait(std::chrono::milliseconds limit, Done done) {
        g_arrived.wait_for(lock_, limit, done);
    }
    template <class Done> void Wait(Done done) { g_arrived.wait(lock_, done); }

private:
    std::unique_lock<std::mutex> lock_;
};

void LeaveLastError() {
    if (g_fakeLink.lastErrorLeft != 0) SetThreadLastError(g_fakeLink.lastErrorLeft);
}

uint32_t Take(const void *bytes, uint32_t count, uint32_t limit) {
    FakeLink &l = g_fakeLink;
    uint32_t n = count < limit ? count : limit;
    if (n > kFakeLinkBytes - l.fromClientCount) n = kFakeLinkBytes - l.fromClientCount;
    memcpy(l.fromClient + l.fromClientCount, bytes, n);
    l.fromClientCount += n;
    ++l.sends;
    if (l.peer != NULL && n > 0) l.peer(static_cast<const uint8_t *>(bytes), n);
    return n;
}

} // namespace

void FakeLinkReset() {
    Held held;
    memset(&g_fakeLink, 0, sizeof g_fakeLink);
    g_fakeLink.sendLimit = kFakeLinkNoLimit;
    g_fakeLink.atOnceRoom = kFakeLinkNoLimit;
    // Time passes only as receives wait it out, or as a test makes it.
    FakeClockStand();
}

void FakeLinkPeerSends(const void *bytes, uint32_t count) {
    Held held;
    FakeLink &l = g_fakeLink;
    if (l.toClientCount + count > kFakeLinkBytes) {
        // Room made at the front for a peer that goes on sending.
        memmove(l.toClient, l.toClient + l.toClientPos, l.toClientCount - l.toClientPos);
        l.toClientCount -= l.toClientPos;
        l.toClientPos = 0;
    }
    if (count > kFakeLinkBytes - l.toClientCount) count = kFakeLinkBytes - l.toClientCount;
    memcpy(l.toClient + l.toClientCount, bytes, count);
    l.toClientCount += count;
    g_arrived.notify_all();
}

void FakeLinkLocked(void (*fn)(void *), void *context) {
    Held held;
    fn(context);
    g_arrived.notify_all();
}

uint32_t LinkConnect(const char *host, uint16_t port, const LinkOptions &options, LinkSocket *link,
                     LinkRefusals *refusals) {
    Held held;
    FakeLink &l = g_fakeLink;
    LeaveLastError();
    ++l.connects;
    CopyBounded(l.host, host, sizeof l.host);
    l.port = port;
    l.options = options;
    refusals->retransmitLimit = l.retransmitRefusal;
    if (l.connectError != 0) return l.connectError;
    l.open = true;
    link->socket = 1;
    link->receiveWaitMs = kLinkWaitUnset;
    return 0;
}

uint32_t LinkSend(LinkSocket *, const void *bytes, uint32_t count, uint32_t *sent) {
    Held held;
    FakeLink &l = g_fakeLink;
    LeaveLastError();
    // A peer that answers what it is sent can run only as far ahead of the
    // reader as the network holds.
    if (l.realTime) {
        held.Wait(
            [count] { return kFakeLinkBytes - (g_fakeLink.toClientCount - g_fakeLink.toClientPos) >= 2 * count; });
    }
    const uint32_t n = Take(bytes, count, l.sendLimit);
    if (l.sendLimit != kFakeLinkNoLimit) l.sendLimit -= n;
    *sent = n;
    return n < count ? l.sendError : 0;
}

uint32_t LinkSendAtOnce(LinkSocket *, const void *bytes, uint32_t count) {
    Held held;
    FakeLink &l = g_fakeLink;
    LeaveLastError();
    const uint32_t n = Take(bytes, count, l.atOnceRoom < l.sendLimit ? l.atOnceRoom : l.sendLimit);
    if (l.atOnceRoom != kFakeLinkNoLimit) l.atOnceRoom -= n;
    if (l.sendLimit != kFakeLinkNoLimit) l.sendLimit -= n;
    return n;
}

LinkOutcome LinkReceive(LinkSocket *, void *bytes, uint32_t size, int32_t waitMs, uint32_t *received, uint32_t *error) {
    Held held;
    FakeLink &l = g_fakeLink;
    LeaveLastError();
    ++l.receives;
    *received = 0;
    if (l.realTime && l.toClientCount == l.toClientPos && l.receiveError == 0 && waitMs != 0) {
        const auto limit = std::chrono::milliseconds(waitMs == kLinkWaitForever ? 60000 : waitMs);
        held.Wait(limit, [] { return g_fakeLink.toClientCount != g_fakeLink.toClientPos; });
    }
    const uint32_t waiting = l.toClientCount - l.toClientPos;
    if (waiting == 0) {
        if (l.receiveError != 0) {
            *error = l.receiveError;
            return kLinkFailed;
        }
        if (l.realTime) return kLinkWaitedOut;
        // A wait with no end on a peer that will say nothing would hang.
        if (waitMs == kLinkWaitForever) {
            *error = kLinkTimedOut;
            return kLinkFailed;
        }
        FakeClockPass(static_cast<uint64_t>(waitMs) * 1000);
        l.waitedMs += static_cast<uint32_t>(waitMs);
        return kLinkWaitedOut;
    }
    uint32_t n = waiting < size ? waiting : size;
    if (l.chunk != 0 && n > l.chunk) n = l.chunk;
    memcpy(bytes, l.toClient + l.toClientPos, n);
    l.toClientPos += n;
    g_arrived.notify_all(); // room for a sender
    if (!l.realTime) FakeClockPass(static_cast<uint64_t>(l.msPerReceive) * 1000);
    *received = n;
    return kLinkDone;
}

void LinkClose(LinkSocket *) {
    Held held;
    LeaveLastError();
    ++g_fakeLink.closes;
    g_fakeLink.open = false;
}
