// The network device's calls: each finds the handle's connection, does its
// work with the server, and leaves the outcome as the device contract asks.
// The socket work runs under LastErrorKept, so that a call that worked
// leaves the last error as the port logic set it, whatever the sockets
// library did to it on the way; a call that failed leaves its error.
#include "network_device.h"

#include "../device/device_errors.h"
#include "../text/c_string.h"
#include "../thread/last_error.h"
#include "com_port_handshake.h"
#include "network_connection.h"
#include "network_description.h"
#include "network_transfer.h"
#include "server_input.h"

#include <string.h>

namespace {

int32_t Fail(uint32_t code) {
    SetThreadLastError(code);
    return 0;
}

// A call's outcome from the error its work failed with, 0 when none.
int32_t Outcome(uint32_t failure) { return failure == 0 ? 1 : Fail(failure); }

DeviceSettings StartingSettings() {
    DeviceSettings s;
    memset(&s, 0, sizeof s);
    s.length = kDeviceSettingsLength;
    s.baudRate = 9600;
    s.flags = 1; // fBinary, as the platform requires
    s.byteSize = 8;
    s.xonChar = 0x11;
    s.xoffChar = 0x13;
    return s;
}

// Connects the free slot c to url and, for rfc2217, negotiates the
// COM-PORT option; 0, or the error that refused the open.
uint32_t Connect(Connection *c, const PortUrl &url, const char *urlText) {
    const LastErrorKept kept;
    LinkSocket link = 0;
    const uint32_t error = LinkConnect(url.host, url.port, url.connectTimeoutMs, &link);
    if (error != 0) return error;

    c->link = link;
    c->url = url;
    CopyBounded(c->urlText, urlText, sizeof c->urlText);
    c->settings = StartingSettings();
    TelnetDecoderReset(&c->decoder);
    TelnetNegotiationReset(&c->negotiation);
    if (url.kind != kPortRfc2217) return 0;
    const uint32_t refused = NegotiateComPort(c);
    if (refused != 0) ReleaseConnection(c);
    return refused;
}

DeviceHandle Open(const char *urlText) {
    PortUrl url;
    if (!ParsePortUrl(urlText, &url)) {
        SetThreadLastError(kErrorBadPathname);
        return kNoDevice;
    }
    Connection *c = FreeConnection();
    if (c == NULL) {
        SetThreadLastError(kErrorTooManyOpen);
        return kNoDevice;
    }
    const uint32_t refused = Connect(c, url, urlText);
    if (refused != 0) {
        SetThreadLastError(refused);
        return kNoDevice;
    }
    return NameConnection(c);
}

int32_t Close(DeviceHandle handle) {
    Connection *c = FindConnection(handle);
    if (c == NULL) return Fail(kErrorInvalidHandle);
    const LastErrorKept kept;
    ReleaseConnection(c);
    return 1;
}

int32_t ReadSettings(DeviceHandle handle, DeviceSettings *settings) {
    Connection *c = FindConnection(handle);
    if (c == NULL) return Fail(kErrorInvalidHandle);
    *settings = c->settings;
    return 1;
}

int32_t ApplySettings(DeviceHandle handle, const DeviceSettings *settings) {
    Connection *c = FindConnection(handle);
    if (c == NULL) return Fail(kErrorInvalidHandle);
    if (c->url.kind == kPortSocket) {
        c->settings = *settings;
        return 1;
    }
    ComPortSettings asked;
    if (!ComPortSettingsFrom(settings->baudRate, settings->byteSize, settings->parity, settings->stopBits, &asked))
        return Fail(kErrorInvalidParameter);
    const uint32_t failure = ConfirmComPortSettings(c, asked);
    if (failure == 0) c->settings = *settings;
    return Outcome(failure);
}

int32_t Write(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written) {
    *written = 0;
    Connection *c = FindConnection(handle);
    if (c == NULL) return Fail(kErrorInvalidHandle);
    return Outcome(SendData(c, bytes, count, written));
}

int32_t Read(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received) {
    *received = 0;
    Connection *c = FindConnection(handle);
    if (c == NULL) return Fail(kErrorInvalidHandle);
    return Outcome(ReceiveData(c, bytes, count, received));
}

int32_t QueryLineStatus(DeviceHandle handle, LineStatus *status) {
    Connection *c = FindConnection(handle);
    if (c == NULL) return Fail(kErrorInvalidHandle);
    {
        const LastErrorKept kept;
        ReceiveAllWaiting(c);
    }
    if (c->failure != 0) return Fail(c->failure);
    status->errors = c->lineErrors;
    status->inQueue = c->receivedCount;
    c->lineErrors = 0;
    return 1;
}

} // namespace

// A closed port's handle still comes here, and finds nothing.
const DeviceKind kNetworkDevice = {
    Open, Close,           ReadSettings,    ApplySettings,       Write,
    Read, QueryLineStatus, IsNetworkHandle, DescribeNetworkOpen, DescribeNetworkSettings};
