// What a network port tells the trace of itself: the URL an open reached
// for (and whether the server took the COM-PORT option), and what the
// server of an rfc2217 port confirmed of the settings.
#include "network_description.h"

#include "../device/device_errors.h"
#include "../text/bounded_text.h"
#include "network_connection.h"

#include <string.h>

namespace {

const char kLabel[] = "network";

// The length is bounded by kMaxPortUrlLength, so text that long or longer is cut there rather than
// scanned to its end.
void AppendUrl(BoundedText *text, const char *url) {
    TextAppendQuoted(text, reinterpret_cast<const unsigned char *>(url), strnlen(url, kMaxPortUrlLength));
}

} // namespace

// Copies the state out, so a description is worded from its own copy and not from the slot. On
// false, state is left untouched, and the callers below return without setting a label.
bool DescribeNetworkPort(DeviceHandle handle, NetworkPortState *state) {
    const Connection *c = FindConnection(handle);
    if (c == NULL) return false;
    memset(state, 0, sizeof *state);
    memcpy(state->url, c->urlText, sizeof state->url);
    state->kind = c->url.kind;
    // Tested for rfc2217 only, so a socket port reports false whatever its negotiation state
    // holds.
    state->comPortAccepted = c->url.kind == kPortRfc2217 && TelnetComPortAccepted(&c->negotiation);
    state->settingsConfirmed = c->settingsConfirmed;
    state->confirmed = c->confirmed;
    state->confirmedMask = c->confirmedMask;
    return true;
}

// A refused open has no connection to ask, so its text comes from the url argument; an open that
// worked is described from the URL kept in its slot. Only two refusal codes add a cause, and any
// other leaves the text at "not connected".
void DescribeNetworkOpen(const char *url, DeviceHandle opened, uint32_t refusal, DeviceDescription *description) {
    BoundedText text = TextIn(description->text, sizeof description->text);
    if (opened == kNoDevice) {
        AppendUrl(&text, url);
        TextAppend(&text, ", not connected");
        if (refusal == kErrorBadNetResponse) {
            TextAppend(&text, ": the peer sends back what it is sent, a raw TCP port given an rfc2217:// URL");
        } else if (refusal == kErrorTooManyOpen) {
            TextAppend(&text, ": every network port is in use");
        }
        description->label = kLabel;
        return;
    }
    NetworkPortState state;
    if (!DescribeNetworkPort(opened, &state)) return;
    AppendUrl(&text, state.url);
    if (state.comPortAccepted) TextAppend(&text, ", COM-PORT option accepted");
    description->label = kLabel;
}

// The order of the cases matters: a socket port is told apart first because it confirms nothing
// and would otherwise read as a server that did not answer. After that, a full confirmation wins
// over the mask, and the mask separates no answer from a partial one. A mask of 0x05, for example,
// means settings 1 and 3, baud rate and parity, were answered, which gives the "not all confirmed"
// text.
void DescribeNetworkSettings(DeviceHandle handle, DeviceDescription *description) {
    NetworkPortState state;
    if (!DescribeNetworkPort(handle, &state)) return;
    BoundedText text = TextIn(description->text, sizeof description->text);
    if (state.kind == kPortSocket) {
        TextAppend(&text, "socket port: the server keeps its own settings, nothing sent");
    } else if (state.settingsConfirmed) {
        AppendComPortSettings(&text, state.confirmed);
        TextAppend(&text, " confirmed by the server");
    } else if (state.confirmedMask == 0) {
        TextAppend(&text, "not confirmed; the server answered none of the four settings");
    } else {
        TextAppend(&text, "not all confirmed; the server last confirmed ");
        AppendComPortSettings(&text, state.confirmed);
    }
    description->label = kLabel;
}
