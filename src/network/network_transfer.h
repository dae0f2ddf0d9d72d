// Data to and from the server: escaped for rfc2217 on the way out (the
// way in is server_input.h's). Each returns 0, or the error the
// connection failed with, and leaves the thread's last error as it was
// found.
#ifndef SEVRINPORT_NETWORK_NETWORK_TRANSFER_H
#define SEVRINPORT_NETWORK_NETWORK_TRANSFER_H

#include "network_connection.h"

// Sends count data bytes; *written holds the data bytes that left whole.
uint32_t SendData(Connection *c, const void *bytes, uint32_t count, uint32_t *written);
// Hands out count data bytes, waiting for them up to the map's read
// time-out; *received holds how many came.
uint32_t ReceiveData(Connection *c, void *bytes, uint32_t count, uint32_t *received);

#endif
