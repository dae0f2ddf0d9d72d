// Stand-in for the network in native tests: one connection to a scripted
// peer. What the library sends is kept and handed to the peer's callback,
// which answers with FakeLinkPeerSends; what the peer sent is handed out
// by the receives, in chunks as small as the test asks. Time is a counter
// that moves only when a receive waits out, unless the test asks for real
// time, for threads that wait on each other. Every call holds one lock, so
// threads may share it. No call allocates memory.
#ifndef SEVRINPORT_NETWORK_SOCKET_LINK_FAKE_H
#define SEVRINPORT_NETWORK_SOCKET_LINK_FAKE_H

#include "../thread/wait_clock.h"
#include "../thread/wait_clock_fake.h"
#include "socket_link.h"

const uint32_t kFakeLinkBytes = 65536;
const uint32_t kFakeLinkNoLimit = 0xffffffffu;

struct FakeLink {
    uint32_t connectError; // what the next connect fails with; 0 connects
    char host[256];
    uint16_t port;
    LinkOptions options;        // of the last connect
    uint32_t retransmitRefusal; // what the connect reports the platform refused
    int connects;
    int closes;
    bool open;

    void (*peer)(const uint8_t *bytes, uint32_t count); // sees every send

    uint8_t toClient[kFakeLinkBytes]; // what the peer sent, not yet received
    uint32_t toClientCount;
    uint32_t toClientPos;
    uint32_t chunk; // most bytes one receive hands out; 0 no limit
    // Time each receive that hands out bytes takes: a server that streams
    // without a pause.
    uint32_t msPerReceive;

    uint8_t fromClient[kFakeLinkBytes]; // every byte the library sent
    uint32_t fromClientCount;

    uint32_t sendLimit; // bytes sends still take before failing with sendError
    uint32_t sendError;
    uint32_t atOnceRoom; // bytes sends that must not wait still take
    // Once what the peer sent is all received, receives fail with this
    // (the peer is gone); 0: they wait, and time passes.
    uint32_t receiveError;

    int sends;    // platform sends, either kind
    int receives; // platform receives, those that waited out included

    // Waits take real time, and end early when the peer sends (the clock
    // runs: FakeClockRun); else a receive that waits out passes its time
    // at once, on a clock that stands (FakeLinkReset stands it).
    bool realTime;
    uint32_t waitedMs; // total time receives waited out

    // Left as the thread's last error by every call, as the sockets library
    // may leave one; 0 leaves it alone.
    uint32_t lastErrorLeft;
};

extern FakeLink g_fakeLink;

// A peer that connects, takes everything and says nothing.
void FakeLinkReset();
void FakeLinkPeerSends(const void *bytes, uint32_t count);
// The peer's side goes on in another thread: runs fn with the link's lock
// held, as a send's callback runs.
void FakeLinkLocked(void (*fn)(void *), void *context);

#endif
