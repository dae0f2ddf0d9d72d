// The network device's connections: a fixed table, one slot per open port,
// each with its Telnet state, what the server confirmed, and a buffer of
// received data that reads take from. Nothing here allocates.
//
// A reader, a writer and a line query may run on one connection at once.
// Three locks keep them apart, none held across another or across a wait
// on a lock: `lock` for a few instructions' work on the state; `receiver`,
// held by the one thread receiving from the socket, which other threads
// only try and never spin on; `sender`, held by the one thread sending.
#ifndef SEVRINPORT_NETWORK_NETWORK_CONNECTION_H
#define SEVRINPORT_NETWORK_NETWORK_CONNECTION_H

#include "../device/serial_device.h"
#include "../thread/spin_lock.h"
#include "../thread/wait_clock.h"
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
// Setting codes 1..4, by code.
const int kSettingCodes = 5;

struct Connection {
    LinkSocket link; // sent on under sender, received on under receiver
    SpinLock lock;
    SpinLock receiver;
    SpinLock sender;
    uint32_t failure;           // the error every later call reports, 0 while it works
    uint32_t retransmitRefusal; // what the platform refused a resend limit with, 0 when taken
    uint32_t receivedHead;
    uint32_t receivedCount;
    uint32_t heardAtMs; // when a receive last brought bytes (a WaitClockMs reading)

    ComPortSettings asked;
    ComPortSettings confirmed;
    ComPortSettings current; // what the server said it has, when asked
    ComPortSettings kept;    // the settings last confirmed whole, when everConfirmed
    TelnetDecoder decoder;
    DeviceSettings settings; // what a settings read gives
    PortUrl url;

    bool connected;         // the socket is open
    bool dropReported;      // a call has failed with the failure; reconnect=1 may now connect
    bool serverShown;       // the peer answered as only a COM-PORT server answers
    bool echoed;            // the peer sent a client's COM-PORT request back
    bool heardSinceSend;    // a receive brought bytes since the last data sent
    bool mismatch;          // a setting was answered with another value
    bool settingsConfirmed; // the last settings sent were all confirmed
    bool everConfirmed;     // some settings were all confirmed once: those in `kept`
    uint8_t askedCurrent;   // bit n-1: the last request for setting n asked the current value
    uint8_t confirmedMask;  // bit n-1 for setting n answered
    uint8_t currentMask;    // bit n-1 for setting n's current value told
    uint8_t lineErrors;     // reported by the server since the last query
    // Requests sent for each setting and not yet answered: a reply answers
    // the oldest, so only the reply to the last request judges it.
    uint8_t owed[kSettingCodes];
    TelnetNegotiation negotiation;

    char urlText[kMaxPortUrlLength];
    uint8_t received[kReceivedSize];
};

// The open connection of a network handle; NULL for any other handle,
// and for the handle of a port since closed.
Connection *FindConnection(DeviceHandle handle);
// Takes a free slot, cleared, or NULL when every slot is taken.
Connection *FreeConnection();
// Gives a connected slot its handle, new at every open so that a stale
// handle never names it.
DeviceHandle NameConnection(Connection *c);
// Closes the socket and frees the slot.
void ReleaseConnection(Connection *c);
// Closes every network port: the table as it is at load.
void CloseNetworkPorts();

// The connection's failure, 0 while it works.
uint32_t ConnectionFailure(Connection *c);
// Records the first failure; later ones change nothing.
void RecordFailure(Connection *c, uint32_t error);
// Sends every byte, unless the connection has failed; false, with the
// failure recorded, when it has or does now. The caller holds the sender.
bool SendToServer(Connection *c, const uint8_t *bytes, uint32_t count);
// Received data, the lock held: one byte in, and up to count bytes out
// (the count taken).
void StoreReceived(Connection *c, uint8_t byte);
uint32_t TakeReceived(Connection *c, uint8_t *to, uint32_t count);

// What is left of the deadline, as a receive's wait: 0 once spent,
// kLinkWaitForever without end.
int32_t RemainingMs(const WaitDeadline &deadline);
// Takes one of the connection's roles (receiver, sender), letting other
// threads run while another thread has it, until the deadline; false if
// it passes first.
bool TakeRole(SpinLock *role, const WaitDeadline &deadline);

#endif
