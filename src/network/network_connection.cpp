#include "network_connection.h"

#include "../device/library_handle.h"

#include <string.h>

namespace {

Connection g_connections[kMaxNetworkPorts];
SpinLock g_table;     // taking and naming a slot
uint32_t g_openCount; // makes each handle new, so a stale one finds nothing

} // namespace

Connection *FindConnection(DeviceHandle handle) {
    if (!IsLibraryHandleOf(handle, kNetworkHandleTag)) return NULL;
    for (int i = 0; i < kMaxNetworkPorts; ++i)
        if (g_connections[i].handle == handle) return &g_connections[i];
    return NULL;
}

Connection *FreeConnection() {
    const SpinLockHeld held(&g_table);
    for (Connection &c : g_connections) {
        if (c.handle != 0) continue;
        memset(&c, 0, sizeof c);
        // Taken until named, or released.
        c.handle = LibraryHandle(kNetworkHandleTag, 0, 0);
        return &c;
    }
    return NULL;
}

DeviceHandle NameConnection(Connection *c) {
    const SpinLockHeld held(&g_table);
    const int32_t slot = static_cast<int32_t>(c - g_connections);
    ++g_openCount;
    // Serial 0 in slot 0 is the mark of a slot being opened.
    if ((g_openCount & kLibraryHandleSerialMask) == 0) ++g_openCount;
    c->handle = LibraryHandle(kNetworkHandleTag, g_openCount, slot);
    return c->handle;
}

void ReleaseConnection(Connection *c) {
    if (c->connected) LinkClose(&c->link);
    memset(c, 0, sizeof *c);
}

void CloseNetworkPorts() {
    for (Connection &c : g_connections) {
        if (c.handle != 0 && c.connected) LinkClose(&c.link);
        memset(&c, 0, sizeof c);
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

bool SendToServer(Connection *c, const uint8_t *bytes, uint32_t count) {
    if (ConnectionFailure(c) != 0) return false;
    uint32_t sent = 0;
    const uint32_t error = LinkSend(&c->link, bytes, count, &sent);
    if (error != 0) RecordFailure(c, error);
    return error == 0;
}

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

int32_t RemainingMs(uint32_t start, uint32_t budget) {
    const uint32_t spent = LinkNowMs() - start;
    return spent >= budget ? 0 : static_cast<int32_t>(budget - spent);
}

bool TakeRole(SpinLock *role, uint32_t start, uint32_t budget) {
    while (!SpinLockTry(role)) {
        if (budget != kNoReadTimeout && RemainingMs(start, budget) == 0) return false;
        ThreadPause(1);
    }
    return true;
}
