// What the server sends, taken in: on a socket port every byte is data; on
// an rfc2217 port the connection's Telnet side sorts it into data, option
// requests (answered at once, or not at all) and COM-PORT replies
// (recorded on the connection). Nothing a server sends is more than data
// or a reply to be compared.
#ifndef SEVRINPORT_NETWORK_SERVER_INPUT_H
#define SEVRINPORT_NETWORK_SERVER_INPUT_H

#include "network_connection.h"

// kReceivedBufferFull: the data buffer is full, so nothing more is read
// until the application reads; a reply behind the data cannot be seen
// before then.
enum ReceiveOutcome { kReceivedBytes, kReceivedNothing, kReceivedBufferFull, kReceiveFailed };

// One receive, by the thread that holds the connection's receiver: waits
// up to waitMs (kLinkWaitForever: no limit) for what the server sends, and
// takes it in. Only as much is read as the data buffer has room for, since
// taking in never makes more data bytes than it reads. Answers to option
// requests go out only if the socket takes them at once and no other
// thread is sending; a server that floods requests gets fewer answers.
// *taken, when given, is the count of bytes the socket handed over.
ReceiveOutcome ReceiveFromServer(Connection *c, int32_t waitMs, uint32_t *taken = NULL);
// What the server has sent so far, without waiting: at most as many bytes
// as the data buffer holds, so that a server that never stops sending
// cannot hold the call. Takes the receiver if it is free; does nothing
// while another thread receives, since that thread takes it all in.
void ReceiveWaiting(Connection *c);

#endif
