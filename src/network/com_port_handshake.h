// The two exchanges with an rfc2217 server over the COM-PORT option: the
// negotiation that opens a port, and the line settings sent and confirmed.
// Each returns 0, or the error it failed with.
#ifndef SEVRINPORT_NETWORK_COM_PORT_HANDSHAKE_H
#define SEVRINPORT_NETWORK_COM_PORT_HANDSHAKE_H

#include "network_connection.h"

// Until the server takes the COM-PORT option or refuses it, within the
// map's connect time-out; then asks for the line errors to be reported.
uint32_t NegotiateComPort(Connection *c);
// Sends the four settings and waits, within the connect time-out, until
// the server has confirmed each; a value confirmed other than asked fails.
// The thread's last error is left as it was found.
uint32_t ConfirmComPortSettings(Connection *c, const ComPortSettings &asked);

#endif
