// The network device's connections: a fixed table, one slot per open port,
// each with its Telnet state, what the server confirmed, and a buffer of
// received data that reads take from. Nothing here allocates.
#ifndef SEVRINPORT_NETWORK_NETWORK_CONNECTION_H
#define SEVRINPORT_NETWORK_NETWORK_CONNECTION_H

#include "../device/serial_device.h"
#include "com_port_option.h"
#include "port_url.h"
#include "socket_link.h"
#include "telnet_decoder.h"
#include "telnet_negotiation.h"

// Network ports open at once: one for the library's port, and room for
// ports a caller closed the context away from without closing them.
const int kMaxNetworkPorts = 4;
// Received data not yet read, per connection.
const uint32_t kReceivedSize = 4096;
// The most bytes one send or receive moves.
const uint32_t kChunkSize = 512;

struct Connection {
    LinkSocket link;
    DeviceHandle handle; // 0 when the slot is free
    uint32_t failure;    // the error every later call reports, 0 while it works
    PortUrl url;
    char urlText[kMaxPortUrlLength];
    DeviceSettings settings; // what a settings read gives

    TelnetDecoder decoder;
    TelnetNegotiation negotiation;
    ComPortSettings asked;
    ComPortSettings confirmed;
    uint8_t confirmedMask; // bit n-1 for setting n answered
    bool mismatch;         // a setting was answered with another value
    bool settingsConfirmed;
    uint8_t lineErrors; // reported by the server since the last query

    uint32_t receivedHead;
    uint32_t receivedCount;
    uint8_t received[kReceivedSize];
};

// The open connection of a network handle; NULL for any other handle,
// and for the handle of a port since closed.
Connection *FindConnection(DeviceHandle handle);
// A free slot, cleared, or NULL when every slot is taken.
Connection *FreeConnection();
// Gives a connected slot its handle, new at every open so that a stale
// handle never names it.
DeviceHandle NameConnection(Connection *c);
// Closes the socket and frees the slot.
void ReleaseConnection(Connection *c);
// Closes every network port: the table as it is at load.
void CloseNetworkPorts();

// Sends every byte, unless the connection has failed; false, with the
// failure recorded, when it has or does now.
bool SendToServer(Connection *c, const uint8_t *bytes, uint32_t count);
// Received data: one byte in, and up to count bytes out (the count taken).
void StoreReceived(Connection *c, uint8_t byte);
uint32_t TakeReceived(Connection *c, uint8_t *to, uint32_t count);

// What is left of budget ms since start (a LinkNowMs reading), 0 once spent.
int32_t RemainingMs(uint32_t start, uint32_t budget);

#endif
