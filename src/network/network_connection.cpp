#include "network_connection.h"

#include "network_handle.h"

#include <string.h>

namespace {

Connection g_connections[kMaxNetworkPorts];
uint32_t g_openCount; // makes each handle new, so a stale one finds nothing

} // namespace

Connection *FindConnection(DeviceHandle handle) {
    if (!IsNetworkHandle(handle)) return NULL;
    for (int i = 0; i < kMaxNetworkPorts; ++i)
        if (g_connections[i].handle == handle) return &g_connections[i];
    return NULL;
}

Connection *FreeConnection() {
    for (Connection &c : g_connections) {
        if (c.handle != 0) continue;
        memset(&c, 0, sizeof c);
        return &c;
    }
    return NULL;
}

DeviceHandle NameConnection(Connection *c) {
    const int32_t slot = static_cast<int32_t>(c - g_connections);
    ++g_openCount;
    c->handle = kNetworkHandleTag | static_cast<int32_t>((g_openCount & 0xffffu) << 8) | (slot << 2);
    return c->handle;
}

void ReleaseConnection(Connection *c) {
    LinkClose(c->link);
    memset(c, 0, sizeof *c);
}

void CloseNetworkPorts() {
    for (Connection &c : g_connections) {
        if (c.handle != 0) LinkClose(c.link);
        memset(&c, 0, sizeof c);
    }
}

bool SendToServer(Connection *c, const uint8_t *bytes, uint32_t count) {
    if (c->failure != 0) return false;
    uint32_t sent = 0;
    const uint32_t error = LinkSend(c->link, bytes, count, &sent);
    if (error != 0) c->failure = error;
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
