// The exchanges with an rfc2217 server over the COM-PORT option: the
// negotiation that opens a port, the line settings sent and confirmed, and
// the settings the server has, asked without changing them. Each returns
// 0, or the error it failed with, and ends by a deadline taken when its
// call started, whatever the server sends meanwhile.
#ifndef SEVRINPORT_NETWORK_COM_PORT_HANDSHAKE_H
#define SEVRINPORT_NETWORK_COM_PORT_HANDSHAKE_H

#include "network_connection.h"

// The open's code for a peer that sends the library's own requests back:
// a raw port that echoes, given an rfc2217 URL (ERROR_BAD_NET_RESP).
const uint32_t kErrorBadNetResponse = 58;

// Until the server takes the COM-PORT option and shows itself a server by
// answering a question only a server answers (its current baud rate), by
// start plus the map's connect time-out; also asks for the line errors to
// be reported. 50 when the option is refused, kErrorBadNetResponse for an
// echo.
uint32_t NegotiateComPort(Connection *c, uint32_t start);
// Sends the four settings and waits, within the connect time-out, until
// the server has answered each of these requests; a value confirmed other
// than asked fails. The thread's last error is left as it was found.
uint32_t ConfirmComPortSettings(Connection *c, const ComPortSettings &asked);
// Asks the four settings' current values and waits, within the connect
// time-out, until the server has told each.
uint32_t AskCurrentSettings(Connection *c, ComPortSettings *current);

#endif
