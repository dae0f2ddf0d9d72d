// The network device's own log entries (Sevrinport.txt, and the trace
// beneath the call), in the form of the library's other entries: two
// spaces, what happened, "error = 0x..:.." where there is a code. Each
// leaves the thread's last error as it was found.
#ifndef SEVRINPORT_NETWORK_NETWORK_LOG_H
#define SEVRINPORT_NETWORK_NETWORK_LOG_H

#include <stdint.h>

// "  OpenComm32 error = 0x4:4, all 4 network ports in use", once per process
// however often an open finds the table full.
void LogNetworkPortsAllInUse();
// Once per process, at the first failure of a port whose connect it was:
// "  OpenComm32 TCP_MAXRT error = 0x273a:10042, a write to a dead path
// waits out the system's retransmissions"
void LogRetransmitLimitRefused(uint32_t code);
// With reconnect=1: "  Network port dropped, error = 0x4ca:1226: URL" and
// "  Network port reconnected: URL".
void LogNetworkDrop(const char *url, uint32_t code);
void LogNetworkReconnect(const char *url);

#endif
