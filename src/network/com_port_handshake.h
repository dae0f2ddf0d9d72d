// The exchanges with an rfc2217 server over the COM-PORT option: the
// negotiation that opens a port, the line settings sent and confirmed, and
// the settings the server has, asked without changing them. Each returns
// 0, or the error it failed with, and ends by a deadline taken when its
// call started, whatever the server sends meanwhile.
#ifndef SEVRINPORT_NETWORK_COM_PORT_HANDSHAKE_H
#define SEVRINPORT_NETWORK_COM_PORT_HANDSHAKE_H

#include "../device/device_errors.h"
#include "network_connection.h"

// Until the server takes the COM-PORT option and shows itself a server by
// answering a question only a server answers (its current baud rate), by
// the open's deadline (its start plus the map's connect time-out); also
// asks for the line errors to be reported. 50 when the option is refused,
// kErrorBadNetResponse for an echo.
uint32_t NegotiateComPort(Connection *c, const WaitDeadline &deadline);
// Sends the four settings and waits, within the connect time-out, until
// the server has answered each of these requests; a value confirmed other
// than asked fails. The thread's last error is left as it was found.
uint32_t ConfirmComPortSettings(Connection *c, const ComPortSettings &asked);
// Asks the four settings' current values and waits, within the connect
// time-out, until the server has told each.
uint32_t AskCurrentSettings(Connection *c, ComPortSettings *current);

#endif
