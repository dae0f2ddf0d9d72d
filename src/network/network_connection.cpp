/*
 * Holds the fixed table of connections and the small operations other network code builds on:
 * slots, the first-failure record, the received-data ring and deadline waits. An open takes a slot
 * with FreeConnection, connects it, then gets its handle from NameConnection; ReleaseConnection
 * undoes it at any point after the first step.
 */
#include "network_connection.h"

#include "../device/library_handle.h"
#include "../device/slot_table.h"

#include <string.h>

namespace {

Connection g_connections[kMaxNetworkPorts];
// Taken, named and freed under g_table; looked up without it, as a
// connection's calls come from several threads.
SlotTable g_slots = SlotTableOf(kNetworkHandleTag, kMaxNetworkPorts);
SpinLock g_table;

int SlotOf(const Connection *c) { return static_cast<int>(c - g_connections); }

} // namespace

Connection *FindConnection(DeviceHandle handle) {
    const int slot = SlotOfHandle(g_slots, handle);
    return slot < 0 ? NULL : &g_connections[slot];
}

Connection *FreeConnection() {
    const SpinLockHeld held(&g_table);
    const int slot = TakeSlot(&g_slots);
    if (slot < 0) return NULL;
    memset(&g_connections[slot], 0, sizeof g_connections[slot]);
    return &g_connections[slot];
}

DeviceHandle NameConnection(Connection *c) {
    const SpinLockHeld held(&g_table);
    return NameSlot(&g_slots, SlotOf(c));
}

// The slot is cleared before it is given back, since once free another open may take it and the
// memset would wipe that open's state.
void ReleaseConnection(Connection *c) {
    if (c->connected) LinkClose(&c->link);
    memset(c, 0, sizeof *c);
    const SpinLockHeld held(&g_table);
    FreeSlot(&g_slots, SlotOf(c));
}

void CloseNetworkPorts() {
    for (Connection &c : g_connections) {
        if (c.connected) LinkClose(&c.link);
        memset(&c, 0, sizeof c);
        FreeSlot(&g_slots, SlotOf(&c));
    }
}

uint32_t ConnectionFailure(Connection *c) {
    const SpinLockHeld held(&c->lock);
    return c->failure;
}

void RecordFailure(Connection *c, uint32_t error) {
    const SpinLockHeld held(&c->lock);
    if (c->failure == 0) c->failure = error;
}

// The state lock is taken only inside ConnectionFailure and RecordFailure, not across the send, so
// a slow send does not hold up threads that need the state.
bool SendToServer(Connection *c, const uint8_t *bytes, uint32_t count) {
    if (ConnectionFailure(c) != 0) return false;
    uint32_t sent = 0;
    const uint32_t error = LinkSend(&c->link, bytes, count, &sent);
    if (error != 0) RecordFailure(c, error);
    return error == 0;
}

// Does not check for room: the caller keeps receivedCount below kReceivedSize, or the oldest
// unread byte is overwritten. With head 4090 and count 10 the byte lands at index 4.
void StoreReceived(Connection *c, uint8_t byte) {
    c->received[(c->receivedHead + c->receivedCount) % kReceivedSize] = byte;
    ++c->receivedCount;
}

uint32_t TakeReceived(Connection *c, uint8_t *to, uint32_t count) {
    const uint32_t n = count < c->receivedCount ? count : c->receivedCount;
    for (uint32_t i = 0; i < n; ++i) to[i] = c->received[(c->receivedHead + i) % kReceivedSize];
    c->receivedHead = (c->receivedHead + n) % kReceivedSize;
    c->receivedCount -= n;
    return n;
}

// The endless deadline is told apart first, so that it does not become a finite wait; a longer
// wait than int32_t holds is cut to 2147483647 so the cast cannot turn negative.
int32_t RemainingMs(const WaitDeadline &deadline) {
    const uint32_t left = DeadlineLeftMs(deadline);
    if (left == kNoDeadlineMs) return kLinkWaitForever;
    return left > 0x7fffffffu ? 0x7fffffff : static_cast<int32_t>(left);
}

// Tries before looking at the deadline, so a free role is taken even when no time is left. On true
// the caller must give the role back.
bool TakeRole(SpinLock *role, const WaitDeadline &deadline) {
    while (!SpinLockTry(role)) {
        if (DeadlinePassed(deadline)) return false;
        ThreadPause(1);
    }
    return true;
}
