// The network device's calls: each finds the handle's connection, does its
// work with the server, and leaves the outcome as the device contract asks.
// The socket work runs under LastErrorKept, so that a call that worked
// leaves the last error as the port logic set it, whatever the sockets
// library did to it on the way; a call that failed leaves its error.
#include "network_device.h"

#include "../device/device_errors.h"
#include "../device/library_handle.h"
#include "../device/starting_settings.h"
#include "../text/c_string.h"
#include "../thread/last_error.h"
#include "com_port_handshake.h"
#include "network_connect.h"
#include "network_connection.h"
#include "network_description.h"
#include "network_log.h"
#include "network_transfer.h"
#include "server_input.h"

namespace {

DeviceHandle Open(const char *urlText, const char *) {
    const uint64_t start = WaitClockUs();
    PortUrl url;
    if (!ParsePortUrl(urlText, &url, NULL)) {
        SetThreadLastError(kErrorBadPathname);
        return kNoDevice;
    }
    Connection *c = FreeConnection();
    if (c == NULL) {
        LogNetworkPortsAllInUse();
        SetThreadLastError(kErrorTooManyOpen);
        return kNoDevice;
    }
    uint32_t refused = 0;
    {
        const LastErrorKept kept;
        c->url = url;
        CopyBounded(c->urlText, urlText, sizeof c->urlText);
        c->settings = StartingDeviceSettings();
        refused = ConnectToServer(c, DeadlineFrom(start, url.connectTimeoutMs));
        if (refused != 0) ReleaseConnection(c);
    }
    if (refused != 0) {
        SetThreadLastError(refused);
        return kNoDevice;
    }
    return NameConnection(c);
}

// The settings last confirmed, sent again to a server reached anew.
uint32_t ResendSettings(Connection *c) {
    if (c->url.kind != kPortRfc2217 || !c->everConfirmed) return 0;
    return ConfirmComPortSettings(c, c->kept);
}

// With reconnect=1, a call that needs the connection after its drop was
// reported connects again, once, within the connect time-out. The socket
// is swapped only while no other thread sends or receives; the handshake
// then runs as any other call's exchange. 0 once connected.
uint32_t Reconnect(Connection *c) {
    if (!c->url.reconnect || !c->dropReported) return ConnectionFailure(c);
    if (!SpinLockTry(&c->receiver)) return ConnectionFailure(c);
    if (!SpinLockTry(&c->sender)) {
        SpinLockGive(&c->receiver);
        return ConnectionFailure(c);
    }
    const LastErrorKept kept;
    const WaitDeadline deadline = DeadlineAfterMs(c->url.connectTimeoutMs);
    if (c->connected) LinkClose(&c->link);
    c->connected = false;
    uint32_t error = ConnectSocket(c, deadline);
    SpinLockGive(&c->sender);
    SpinLockGive(&c->receiver);
    if (error == 0 && c->url.kind == kPortRfc2217) error = NegotiateComPort(c, deadline);
    if (error == 0) error = ResendSettings(c);
    if (error != 0) {
        RecordFailure(c, error);
        return error;
    }
    c->dropReported = false;
    LogNetworkReconnect(c->urlText);
    return 0;
}

// The connection a call needs: 0 when it works, or reconnected.
uint32_t Usable(Connection *c) {
    const uint32_t failure = ConnectionFailure(c);
    return failure == 0 ? 0 : Reconnect(c);
}

// A call's outcome from the error its work failed with, 0 when none. The
// first failure after a drop is the one a reconnecting port logs.
int32_t Outcome(Connection *c, uint32_t failure) {
    if (failure == 0) return 1;
    // Why a dead path took long to fail, beside the first failure it explains.
    if (c->retransmitRefusal != 0) LogRetransmitLimitRefused(c->retransmitRefusal);
    // Only a failed connection is a drop; a setting refused or unconfirmed is not.
    if (c->url.reconnect && !c->dropReported && ConnectionFailure(c) != 0) {
        c->dropReported = true;
        LogNetworkDrop(c->urlText, failure);
    }
    return DeviceFailure(failure);
}

int32_t Close(DeviceHandle handle) {
    Connection *c = FindConnection(handle);
    if (c == NULL) return DeviceFailure(kErrorInvalidHandle);
    const LastErrorKept kept;
    ReleaseConnection(c);
    return 1;
}

int32_t ReadSettings(DeviceHandle handle, DeviceSettings *settings) {
    Connection *c = FindConnection(handle);
    if (c == NULL) return DeviceFailure(kErrorInvalidHandle);
    *settings = c->settings;
    return 1;
}

int32_t ApplySettings(DeviceHandle handle, const DeviceSettings *settings) {
    Connection *c = FindConnection(handle);
    if (c == NULL) return DeviceFailure(kErrorInvalidHandle);
    if (c->url.kind == kPortSocket) {
        c->settings = *settings;
        return 1;
    }
    ComPortSettings asked;
    if (!ComPortSettingsFrom(settings->baudRate, settings->byteSize, settings->parity, settings->stopBits, &asked))
        return DeviceFailure(kErrorInvalidParameter);
    uint32_t failure = 0;
    {
        const LastErrorKept kept;
        failure = Usable(c);
        if (failure == 0) failure = ConfirmComPortSettings(c, asked);
    }
    if (failure == 0) {
        c->settings = *settings;
        c->kept = asked;
    }
    return Outcome(c, failure);
}

int32_t Write(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written) {
    *written = 0;
    Connection *c = FindConnection(handle);
    if (c == NULL) return DeviceFailure(kErrorInvalidHandle);
    uint32_t failure = 0;
    {
        const LastErrorKept kept;
        failure = Usable(c);
        if (failure == 0) failure = SendData(c, bytes, count, written);
    }
    return Outcome(c, failure);
}

int32_t Read(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received) {
    *received = 0;
    Connection *c = FindConnection(handle);
    if (c == NULL) return DeviceFailure(kErrorInvalidHandle);
    uint32_t failure = 0;
    {
        const LastErrorKept kept;
        failure = ReceiveData(c, bytes, count, received);
        // Bytes kept from before a drop are read first; then a new
        // connection is tried, and read at once.
        if (failure != 0 && c->dropReported && Reconnect(c) == 0) failure = ReceiveData(c, bytes, count, received);
    }
    return Outcome(c, failure);
}

int32_t QueryLineStatus(DeviceHandle handle, LineStatus *status) {
    Connection *c = FindConnection(handle);
    if (c == NULL) return DeviceFailure(kErrorInvalidHandle);
    uint32_t failure = 0;
    {
        const LastErrorKept kept;
        ReceiveWaiting(c);
        const SpinLockHeld held(&c->lock);
        // Bytes received before a failure are counted until they are read.
        if (c->receivedCount == 0) failure = c->failure;
        if (failure == 0) {
            status->errors = c->lineErrors;
            status->inQueue = c->receivedCount;
            c->lineErrors = 0;
        }
    }
    if (failure != 0 && c->dropReported) {
        const LastErrorKept kept;
        failure = Usable(c);
        if (failure == 0) {
            status->errors = 0;
            status->inQueue = 0;
            return 1;
        }
    }
    return Outcome(c, failure);
}

} // namespace

// The device table's row gives its handles' tag; a closed port's handle
// still comes here, and finds nothing.
const DeviceKind kNetworkDevice = DeviceKind(Open, Close, ReadSettings, ApplySettings, Write, Read, QueryLineStatus)
                                      .DescribingOpen(DescribeNetworkOpen)
                                      .DescribingSettings(DescribeNetworkSettings)
                                      .WithWaitingLineQuery();
