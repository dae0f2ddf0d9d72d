/*
 * Words the network device's log entries: a full port table, a refused retransmission limit, a
 * drop and a reconnect. Each is built in a bounded buffer on the stack and handed to Write, which
 * ends the line and logs it.
 */
#include "network_log.h"

#include "../device/refusal_memo.h"
#include "../diag/log_entry.h"
#include "../text/bounded_text.h"
#include "../thread/last_error.h"
#include "network_connection.h"

#include <string.h>

namespace {

bool g_retransmitLogged;

// The device logs in the middle of calls whose last error matters to their caller, so whatever
// writing the entry does to it is undone here.
void Write(BoundedText *text, const char *buffer) {
    TextAppend(text, "\n");
    const LastErrorKept kept;
    WriteLogEntry(buffer);
}

} // namespace

void LogNetworkPortsAllInUse() {
    char buffer[96];
    BoundedText text = TextIn(buffer, sizeof buffer);
    TextAppend(&text, "  OpenComm32 error = ");
    TextAppendErrorCode(&text, 4);
    TextAppend(&text, ", all ");
    TextAppendUnsigned(&text, kMaxNetworkPorts);
    TextAppend(&text, " network ports in use");
    // An application that retries a full table tells the log once.
    if (RefusalIsNews("network ports", buffer)) Write(&text, buffer);
}

// The flag is shared by all connections and is not cleared here, so later refusals on other ports
// add no entry, even with another code.
void LogRetransmitLimitRefused(uint32_t code) {
    if (g_retransmitLogged) return;
    g_retransmitLogged = true;
    char buffer[128];
    BoundedText text = TextIn(buffer, sizeof buffer);
    TextAppend(&text, "  OpenComm32 TCP_MAXRT error = ");
    TextAppendErrorCode(&text, code);
    TextAppend(&text, ", a write to a dead path waits out the system's retransmissions");
    Write(&text, buffer);
}

void LogNetworkDrop(const char *url, uint32_t code) {
    // The 64 bytes beyond the longest URL hold the fixed words, 32 characters of them before the
    // code, then the code, the colon and the newline.
    char buffer[kMaxPortUrlLength + 64];
    BoundedText text = TextIn(buffer, sizeof buffer);
    TextAppend(&text, "  Network port dropped, error = ");
    TextAppendErrorCode(&text, code);
    TextAppend(&text, ": ");
    TextAppend(&text, url);
    Write(&text, buffer);
}

void LogNetworkReconnect(const char *url) {
    char buffer[kMaxPortUrlLength + 64];
    BoundedText text = TextIn(buffer, sizeof buffer);
    TextAppend(&text, "  Network port reconnected: ");
    TextAppend(&text, url);
    Write(&text, buffer);
}
