// How a connection slot reaches its server: the socket, then for rfc2217
// the COM-PORT option. The network device's open and reconnect, and the
// port checker's look at a server's settings, connect this one way.
#ifndef SEVRINPORT_NETWORK_NETWORK_CONNECT_H
#define SEVRINPORT_NETWORK_NETWORK_CONNECT_H

#include "network_connection.h"

// Connects c's socket to c->url by the deadline (the call's start plus the
// connect time-out); 0, or the error that refused it. The slot's Telnet
// and confirmation state start afresh; its data stay.
uint32_t ConnectSocket(Connection *c, const WaitDeadline &deadline);
// Connects and, for rfc2217, negotiates the COM-PORT option, all by the
// one deadline.
uint32_t ConnectToServer(Connection *c, const WaitDeadline &deadline);

#endif
