#include "com_port_handshake.h"

#include "../device/device_errors.h"
#include "../thread/last_error.h"
#include "server_input.h"

namespace {

const uint8_t kAllConfirmed = 0x0f;

} // namespace

uint32_t NegotiateComPort(Connection *c) {
    uint8_t requests[32];
    const uint32_t n = TelnetOpeningRequests(&c->negotiation, requests, sizeof requests);
    if (!SendToServer(c, requests, n)) return c->failure;
    const uint32_t start = LinkNowMs();
    while (!TelnetComPortAccepted(&c->negotiation)) {
        if (c->negotiation.comPortRefused) return kErrorNotSupported;
        const ReceiveOutcome r = ReceiveFromServer(c, RemainingMs(start, c->url.connectTimeoutMs));
        if (r == kReceiveFailed) return c->failure;
        if (r == kReceivedBufferFull) return kLinkTimedOut;
        if (RemainingMs(start, c->url.connectTimeoutMs) == 0 && !TelnetComPortAccepted(&c->negotiation))
            return kLinkTimedOut;
    }
    // Line errors are reported only once asked for.
    uint8_t request[16];
    const uint8_t mask = kLineStateErrors;
    return SendToServer(c, request, ComPortRequest(kComSetLineStateMask, &mask, 1, request)) ? 0 : c->failure;
}

uint32_t ConfirmComPortSettings(Connection *c, const ComPortSettings &asked) {
    const LastErrorKept kept;
    uint8_t request[64];
    c->asked = asked;
    c->confirmedMask = 0;
    c->mismatch = false;
    c->settingsConfirmed = false;
    if (!SendToServer(c, request, ComPortSettingsRequest(&asked, request, sizeof request))) return c->failure;
    const uint32_t start = LinkNowMs();
    while (c->confirmedMask != kAllConfirmed) {
        const int32_t wait = RemainingMs(start, c->url.connectTimeoutMs);
        const ReceiveOutcome r = ReceiveFromServer(c, wait);
        if (r == kReceiveFailed) return c->failure;
        // Confirmations behind a full buffer of data cannot come in time.
        if (r == kReceivedBufferFull || (r == kReceivedNothing && wait == 0)) return kLinkTimedOut;
    }
    if (c->mismatch) return kErrorInvalidParameter;
    c->settingsConfirmed = true;
    return 0;
}
