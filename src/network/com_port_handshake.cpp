#include "com_port_handshake.h"

#include "../device/device_errors.h"
#include "../thread/last_error.h"
#include "server_input.h"

#include <string.h>

namespace {

const uint8_t kAllSettings = 0x0f;

// Each asks with the connection's lock held.
bool OptionSettled(const Connection *c) {
    return TelnetComPortAccepted(&c->negotiation) || c->negotiation.comPortRefused || c->echoed;
}
bool PeerKnown(const Connection *c) { return c->serverShown || c->echoed || c->negotiation.comPortRefused; }
bool AllConfirmed(const Connection *c) { return c->confirmedMask == kAllSettings; }
bool AllTold(const Connection *c) { return c->currentMask == kAllSettings; }

// Receives until done holds, by the deadline: 0, the connection's
// failure, or kLinkTimedOut. While another thread receives, that thread
// takes in what this one waits for.
uint32_t WaitUntil(Connection *c, const WaitDeadline &deadline, bool (*done)(const Connection *)) {
    for (;;) {
        const int32_t wait = RemainingMs(deadline);
        {
            const SpinLockHeld held(&c->lock);
            if (done(c)) return 0;
            if (c->failure != 0) return c->failure;
        }
        ReceiveOutcome r = kReceivedNothing;
        if (SpinLockTry(&c->receiver)) {
            r = ReceiveFromServer(c, wait);
            SpinLockGive(&c->receiver);
        } else if (wait > 0) {
            ThreadPause(1);
        }
        // Answers behind a full buffer of data cannot come in time.
        if (wait == 0 || r == kReceivedBufferFull) {
            const SpinLockHeld held(&c->lock);
            if (done(c)) return 0;
            return c->failure != 0 ? c->failure : kLinkTimedOut;
        }
    }
}

// Sends a request, as the one thread sending, by the deadline.
uint32_t Request(Connection *c, const uint8_t *bytes, uint32_t count, const WaitDeadline &deadline) {
    if (!TakeRole(&c->sender, deadline)) return kLinkTimedOut;
    const bool sent = SendToServer(c, bytes, count);
    SpinLockGive(&c->sender);
    return sent ? 0 : ConnectionFailure(c);
}

// Marks one request for each setting in mask sent; current: they ask the
// current value.
void Owe(Connection *c, uint8_t mask, bool current) {
    for (int code = kComSetBaudRate; code <= kComSetStopSize; ++code) {
        const uint8_t bit = static_cast<uint8_t>(1u << (code - 1));
        if ((mask & bit) == 0) continue;
        ++c->owed[code];
        c->askedCurrent = static_cast<uint8_t>(current ? c->askedCurrent | bit : c->askedCurrent & ~bit);
    }
}

} // namespace

uint32_t NegotiateComPort(Connection *c, const WaitDeadline &deadline) {
    uint8_t requests[32];
    const uint32_t n = TelnetOpeningRequests(&c->negotiation, requests, sizeof requests);
    uint32_t error = Request(c, requests, n, deadline);
    if (error == 0) error = WaitUntil(c, deadline, OptionSettled);
    if (error != 0) return error;
    if (c->echoed) return kErrorBadNetResponse;
    if (c->negotiation.comPortRefused) return kErrorNotSupported;

    // The option's negotiation alone cannot tell a server from an echo,
    // which turns this library's own offer into the peer's: a question
    // only a server answers can. A baud rate of 0 asks the current one.
    // Line errors are reported only once asked for, too.
    uint8_t question[32];
    const uint8_t zero[4] = {0, 0, 0, 0};
    uint32_t length = ComPortRequest(kComSetBaudRate, zero, sizeof zero, question);
    const uint8_t mask = kLineStateErrors;
    length += ComPortRequest(kComSetLineStateMask, &mask, 1, question + length);
    {
        const SpinLockHeld held(&c->lock);
        Owe(c, 1u << (kComSetBaudRate - 1), true);
    }
    error = Request(c, question, length, deadline);
    if (error == 0) error = WaitUntil(c, deadline, PeerKnown);
    if (c->echoed) return kErrorBadNetResponse;
    if (error == 0 && c->negotiation.comPortRefused) return kErrorNotSupported;
    return error;
}

uint32_t ConfirmComPortSettings(Connection *c, const ComPortSettings &asked) {
    const LastErrorKept kept;
    const WaitDeadline deadline = DeadlineAfterMs(c->url.connectTimeoutMs);
    uint8_t request[64];
    const uint32_t n = ComPortSettingsRequest(&asked, request, sizeof request);
    if (!TakeRole(&c->sender, deadline)) return kLinkTimedOut;
    {
        const SpinLockHeld held(&c->lock);
        c->asked = asked;
        c->confirmedMask = 0;
        c->mismatch = false;
        c->settingsConfirmed = false;
        // Owed before they go, so that no answer comes before it is expected.
        Owe(c, kAllSettings, false);
    }
    const bool sent = SendToServer(c, request, n);
    SpinLockGive(&c->sender);
    if (!sent) return ConnectionFailure(c);
    const uint32_t error = WaitUntil(c, deadline, AllConfirmed);
    if (error != 0) return error;
    const SpinLockHeld held(&c->lock);
    if (c->mismatch) return kErrorInvalidParameter;
    c->settingsConfirmed = true;
    c->everConfirmed = true;
    return 0;
}

uint32_t AskCurrentSettings(Connection *c, ComPortSettings *current) {
    const LastErrorKept kept;
    const WaitDeadline deadline = DeadlineAfterMs(c->url.connectTimeoutMs);
    ComPortSettings none;
    memset(&none, 0, sizeof none);
    uint8_t request[64];
    const uint32_t n = ComPortSettingsRequest(&none, request, sizeof request);
    if (!TakeRole(&c->sender, deadline)) return kLinkTimedOut;
    {
        const SpinLockHeld held(&c->lock);
        c->currentMask = 0;
        Owe(c, kAllSettings, true);
    }
    const bool sent = SendToServer(c, request, n);
    SpinLockGive(&c->sender);
    if (!sent) return ConnectionFailure(c);
    const uint32_t error = WaitUntil(c, deadline, AllTold);
    if (error != 0) return error;
    const SpinLockHeld held(&c->lock);
    *current = c->current;
    return 0;
}
