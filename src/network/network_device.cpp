// The network device: a fixed table of connections, each with its Telnet
// state and a buffer of received data that calls drain. Nothing here
// allocates, and nothing a server sends is more than data or a reply
// to be compared.
#include "network_device.h"

#include "../device/device_errors.h"
#include "../text/c_string.h"
#include "socket_link.h"
#include "telnet.h"
#include "telnet_decoder.h"
#include "telnet_negotiation.h"

#include <string.h>

namespace {

const uint32_t kIncomingSize = 4096;
const uint32_t kChunkSize = 512;
const uint8_t kAllConfirmed = 0x0f;

struct Connection {
    LinkSocket link;
    DeviceHandle handle; // 0 when the slot is free
    uint32_t failure;    // the error every later call reports, 0 while it works
    uint32_t incomingHead;
    uint32_t incomingCount;
    ComPortSettings asked;
    ComPortSettings confirmed;
    TelnetDecoder decoder;
    DeviceSettings settings;
    PortUrl url;
    uint8_t confirmedMask; // bit n-1 for setting n answered
    bool mismatch;         // a setting was answered with another value
    bool settingsConfirmed;
    uint8_t lineErrors;
    uint8_t modemState;
    TelnetNegotiation negotiation;
    char urlText[kMaxPortUrlLength];
    uint8_t incoming[kIncomingSize];
};

Connection g_connections[kMaxNetworkPorts];
uint32_t g_openCount; // makes each handle new, so a stale one finds nothing

Connection *Find(DeviceHandle handle) {
    if (!IsNetworkHandle(handle)) return NULL;
    for (int i = 0; i < kMaxNetworkPorts; ++i)
        if (g_connections[i].handle == handle) return &g_connections[i];
    return NULL;
}

int32_t Fail(uint32_t code) {
    SetThreadLastError(code);
    return 0;
}

// A call that worked leaves the last error as the port logic set it,
// whatever the sockets library did to it on the way.
int32_t Succeed(uint32_t before) {
    SetThreadLastError(before);
    return 1;
}

int32_t Remaining(uint32_t start, uint32_t budget) {
    const uint32_t spent = LinkNowMs() - start;
    return spent >= budget ? 0 : static_cast<int32_t>(budget - spent);
}

bool Send(Connection *c, const uint8_t *bytes, uint32_t count) {
    if (c->failure != 0) return false;
    uint32_t sent = 0;
    const uint32_t error = LinkSend(c->link, bytes, count, &sent);
    if (error != 0) c->failure = error;
    return error == 0;
}

void Keep(Connection *c, uint8_t byte) {
    c->incoming[(c->incomingHead + c->incomingCount) % kIncomingSize] = byte;
    ++c->incomingCount;
}

void Subnegotiation(Connection *c, const uint8_t *body, uint32_t length) {
    ComPortReply reply;
    if (!ReadComPortReply(body, length, &reply)) return; // not ours to read
    const uint8_t value = static_cast<uint8_t>(reply.value);
    switch (reply.command) {
    case kComSetBaudRate:
        c->confirmed.baudRate = reply.value;
        if (reply.value != c->asked.baudRate) c->mismatch = true;
        break;
    case kComSetDataSize:
        c->confirmed.dataSize = value;
        if (value != c->asked.dataSize) c->mismatch = true;
        break;
    case kComSetParity:
        c->confirmed.parity = value;
        if (value != c->asked.parity) c->mismatch = true;
        break;
    case kComSetStopSize:
        c->confirmed.stopSize = value;
        if (value != c->asked.stopSize) c->mismatch = true;
        break;
    case kComNotifyLineState: c->lineErrors = static_cast<uint8_t>(c->lineErrors | (value & kLineStateErrors)); return;
    case kComNotifyModemState: c->modemState = value; return;
    default: return;
    }
    c->confirmedMask = static_cast<uint8_t>(c->confirmedMask | (1u << (reply.command - 1)));
}

void Decode(Connection *c, const uint8_t *raw, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) {
        if (c->url.kind == kPortSocket) {
            Keep(c, raw[i]);
            continue;
        }
        const TelnetEvent e = TelnetDecode(&c->decoder, raw[i]);
        if (e.kind == kTelnetData) {
            Keep(c, e.value);
        } else if (e.kind == kTelnetOption) {
            const TelnetReply r = TelnetNegotiate(&c->negotiation, e.command, e.option);
            const uint8_t answer[3] = {kTelnetIac, r.command, r.option};
            if (r.send) Send(c, answer, 3);
        } else if (e.kind == kTelnetSubnegotiation) {
            Subnegotiation(c, c->decoder.body, c->decoder.length);
        }
    }
}

// kPumpedFull: the data buffer is full, so nothing more is read until the
// application reads; a reply behind the data cannot be seen before then.
enum Pumped { kPumpedBytes, kPumpedNothing, kPumpedFull, kPumpedFailed };

// One receive: waits up to waitMs for what the server sends, and reads it.
// Only as much is taken as the data buffer has room for, since decoding
// never makes more data bytes than it reads.
Pumped Pump(Connection *c, int32_t waitMs) {
    if (c->failure != 0) return kPumpedFailed;
    const uint32_t room = kIncomingSize - c->incomingCount;
    if (room == 0) return kPumpedFull;
    uint8_t raw[kChunkSize];
    uint32_t n = 0;
    uint32_t error = 0;
    const LinkOutcome outcome = LinkReceive(c->link, raw, room < kChunkSize ? room : kChunkSize, waitMs, &n, &error);
    if (outcome == kLinkFailed) {
        c->failure = error != 0 ? error : kLinkConnectionReset;
        return kPumpedFailed;
    }
    if (outcome == kLinkWaitedOut) return kPumpedNothing;
    Decode(c, raw, n);
    return c->failure != 0 ? kPumpedFailed : kPumpedBytes;
}

// Everything the server has sent so far, without waiting.
void Drain(Connection *c) {
    while (Pump(c, 0) == kPumpedBytes) {}
}

uint32_t Take(Connection *c, uint8_t *to, uint32_t count) {
    const uint32_t n = count < c->incomingCount ? count : c->incomingCount;
    for (uint32_t i = 0; i < n; ++i) to[i] = c->incoming[(c->incomingHead + i) % kIncomingSize];
    c->incomingHead = (c->incomingHead + n) % kIncomingSize;
    c->incomingCount -= n;
    return n;
}

// The data bytes that left whole when a send of an escaped chunk stopped
// after sentRaw of its bytes.
uint32_t DataBytesSent(const uint8_t *data, uint32_t taken, uint32_t sentRaw, PortKind kind) {
    if (kind == kPortSocket) return sentRaw;
    uint32_t raw = 0;
    uint32_t n = 0;
    while (n < taken) {
        raw += data[n] == kTelnetIac ? 2 : 1;
        if (raw > sentRaw) break;
        ++n;
    }
    return n;
}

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

// Until the server takes the COM-PORT option or refuses it.
uint32_t Negotiate(Connection *c) {
    uint8_t requests[32];
    const uint32_t n = TelnetOpeningRequests(&c->negotiation, requests, sizeof requests);
    if (!Send(c, requests, n)) return c->failure;
    const uint32_t start = LinkNowMs();
    while (!TelnetComPortAccepted(&c->negotiation)) {
        if (c->negotiation.comPortRefused) return kErrorNotSupported;
        const Pumped p = Pump(c, Remaining(start, c->url.connectTimeoutMs));
        if (p == kPumpedFailed) return c->failure;
        if (p == kPumpedFull) return kLinkTimedOut;
        if (Remaining(start, c->url.connectTimeoutMs) == 0 && !TelnetComPortAccepted(&c->negotiation))
            return kLinkTimedOut;
    }
    // Line errors are reported only once asked for.
    uint8_t request[16];
    const uint8_t mask = kLineStateErrors;
    return Send(c, request, ComPortRequest(kComSetLineStateMask, &mask, 1, request)) ? 0 : c->failure;
}

} // namespace

DeviceHandle NetworkDeviceOpen(const char *urlText) {
    PortUrl url;
    if (!ParsePortUrl(urlText, &url)) {
        SetThreadLastError(kErrorBadPathname);
        return kNoDevice;
    }
    Connection *c = NULL;
    int slot = 0;
    for (; slot < kMaxNetworkPorts && c == NULL; ++slot)
        if (g_connections[slot].handle == 0) c = &g_connections[slot];
    if (c == NULL) {
        SetThreadLastError(kErrorTooManyOpen);
        return kNoDevice;
    }
    const uint32_t before = ThreadLastError();
    LinkSocket link = 0;
    const uint32_t error = LinkConnect(url.host, url.port, url.connectTimeoutMs, &link);
    if (error != 0) {
        SetThreadLastError(error);
        return kNoDevice;
    }

    memset(c, 0, sizeof *c);
    c->link = link;
    c->url = url;
    CopyBounded(c->urlText, urlText, sizeof c->urlText);
    c->settings = StartingSettings();
    TelnetDecoderReset(&c->decoder);
    TelnetNegotiationReset(&c->negotiation);
    if (url.kind == kPortRfc2217) {
        const uint32_t refused = Negotiate(c);
        if (refused != 0) {
            LinkClose(link);
            memset(c, 0, sizeof *c);
            SetThreadLastError(refused);
            return kNoDevice;
        }
    }
    ++g_openCount;
    c->handle = kNetworkHandleTag | static_cast<int32_t>((g_openCount & 0xffffu) << 8) | ((slot - 1) << 2);
    SetThreadLastError(before);
    return c->handle;
}

int32_t NetworkDeviceClose(DeviceHandle handle) {
    Connection *c = Find(handle);
    if (c == NULL) return Fail(kErrorInvalidHandle);
    const uint32_t before = ThreadLastError();
    LinkClose(c->link);
    memset(c, 0, sizeof *c);
    return Succeed(before);
}

int32_t NetworkDeviceReadSettings(DeviceHandle handle, DeviceSettings *settings) {
    Connection *c = Find(handle);
    if (c == NULL) return Fail(kErrorInvalidHandle);
    *settings = c->settings;
    return 1;
}

int32_t NetworkDeviceApplySettings(DeviceHandle handle, const DeviceSettings *settings) {
    Connection *c = Find(handle);
    if (c == NULL) return Fail(kErrorInvalidHandle);
    const uint32_t before = ThreadLastError();
    if (c->url.kind == kPortSocket) {
        c->settings = *settings;
        return 1;
    }
    ComPortSettings asked;
    if (!ComPortSettingsFrom(settings->baudRate, settings->byteSize, settings->parity, settings->stopBits, &asked))
        return Fail(kErrorInvalidParameter);
    uint8_t request[64];
    c->asked = asked;
    c->confirmedMask = 0;
    c->mismatch = false;
    c->settingsConfirmed = false;
    if (!Send(c, request, ComPortSettingsRequest(&asked, request, sizeof request))) return Fail(c->failure);
    const uint32_t start = LinkNowMs();
    while (c->confirmedMask != kAllConfirmed) {
        const int32_t wait = Remaining(start, c->url.connectTimeoutMs);
        const Pumped p = Pump(c, wait);
        if (p == kPumpedFailed) return Fail(c->failure);
        // Confirmations behind a full buffer of data cannot come in time.
        if (p == kPumpedFull || (p == kPumpedNothing && wait == 0)) return Fail(kLinkTimedOut);
    }
    if (c->mismatch) return Fail(kErrorInvalidParameter);
    c->settingsConfirmed = true;
    c->settings = *settings;
    return Succeed(before);
}

int32_t NetworkDeviceWrite(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written) {
    *written = 0;
    Connection *c = Find(handle);
    if (c == NULL) return Fail(kErrorInvalidHandle);
    const uint32_t before = ThreadLastError();
    // A server that went away is found here rather than after the bytes
    // vanished into the network.
    Drain(c);
    if (c->failure != 0) return Fail(c->failure);
    const uint8_t *data = static_cast<const uint8_t *>(bytes);
    uint8_t chunk[kChunkSize];
    while (*written < count) {
        uint32_t used = 0;
        uint32_t taken = 0;
        const uint8_t *next = data + *written;
        if (c->url.kind == kPortRfc2217) {
            taken = TelnetEscape(next, count - *written, chunk, sizeof chunk, &used);
        } else {
            taken = count - *written < kChunkSize ? count - *written : kChunkSize;
            memcpy(chunk, next, taken);
            used = taken;
        }
        uint32_t sent = 0;
        const uint32_t error = LinkSend(c->link, chunk, used, &sent);
        if (error != 0) {
            c->failure = error;
            *written += DataBytesSent(next, taken, sent, c->url.kind);
            return Fail(error);
        }
        *written += taken;
    }
    return Succeed(before);
}

int32_t NetworkDeviceRead(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received) {
    *received = 0;
    Connection *c = Find(handle);
    if (c == NULL) return Fail(kErrorInvalidHandle);
    const uint32_t before = ThreadLastError();
    uint8_t *to = static_cast<uint8_t *>(bytes);
    const uint32_t start = LinkNowMs();
    for (;;) {
        *received += Take(c, to + *received, count - *received);
        if (*received == count) break;
        // What came before the connection failed is still handed out.
        if (c->failure != 0) return Fail(c->failure);
        const bool timed = c->url.readTimeoutMs != kNoReadTimeout;
        const int32_t wait = timed ? Remaining(start, c->url.readTimeoutMs) : kLinkWaitForever;
        const Pumped p = Pump(c, wait);
        if (p == kPumpedNothing && timed && wait == 0) break;
    }
    return Succeed(before);
}

int32_t NetworkDeviceQueryLineStatus(DeviceHandle handle, LineStatus *status) {
    Connection *c = Find(handle);
    if (c == NULL) return Fail(kErrorInvalidHandle);
    const uint32_t before = ThreadLastError();
    Drain(c);
    if (c->failure != 0) return Fail(c->failure);
    status->errors = c->lineErrors;
    status->inQueue = c->incomingCount;
    c->lineErrors = 0;
    return Succeed(before);
}

bool DescribeNetworkPort(DeviceHandle handle, NetworkPortState *state) {
    const Connection *c = Find(handle);
    if (c == NULL) return false;
    memset(state, 0, sizeof *state);
    memcpy(state->url, c->urlText, sizeof state->url);
    state->kind = c->url.kind;
    state->readTimeoutMs = c->url.readTimeoutMs;
    state->comPortAccepted = c->url.kind == kPortRfc2217 && TelnetComPortAccepted(&c->negotiation);
    state->settingsConfirmed = c->settingsConfirmed;
    state->confirmed = c->confirmed;
    state->modemState = c->modemState;
    state->failure = c->failure;
    return true;
}

void CloseNetworkPorts() {
    for (Connection &c : g_connections) {
        if (c.handle != 0) LinkClose(c.link);
        memset(&c, 0, sizeof c);
    }
}
