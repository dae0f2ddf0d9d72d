#include "trace_network.h"

#include "trace_writer.h"

#include "../network/network_device.h"
#include "../network/port_map.h"

#include <string.h>

namespace {

// The four settings as a technician writes them, "9600 8N1"; a value the
// option has no letter for shows as '?'.
void AppendComPortSettings(BoundedText *text, const ComPortSettings &s) {
    static const char kParity[] = "?NOEMS";
    static const char *const kStop[] = {"?", "1", "2", "1.5"};
    TextAppendUnsigned(text, s.baudRate);
    TextAppend(text, " ");
    TextAppendUnsigned(text, s.dataSize);
    const char parity = kParity[s.parity < sizeof kParity - 1 ? s.parity : 0];
    TextAppendBytes(text, &parity, 1);
    TextAppend(text, kStop[s.stopSize < 4 ? s.stopSize : 0]);
}

void AppendUrl(BoundedText *text, const char *url) {
    TextAppendQuoted(text, reinterpret_cast<const unsigned char *>(url), strnlen(url, kMaxPortUrlLength));
}

} // namespace

void AppendNetworkOpen(BoundedText *text, const char *name, DeviceHandle opened) {
    NetworkPortState state;
    if (IsNetworkHandle(opened) && DescribeNetworkPort(opened, &state)) {
        TextAppendLabel(text, "network");
        AppendUrl(text, state.url);
        if (state.comPortAccepted) TextAppend(text, ", COM-PORT option accepted");
        TextEndLine(text);
        return;
    }
    if (opened != kNoDevice) return;
    // A refused open keeps no connection to ask: the map says what it tried.
    char url[kMaxPortUrlLength];
    if (!MappedPortUrl(name, url, sizeof url)) return;
    TextAppendLabel(text, "network");
    AppendUrl(text, url);
    TextAppend(text, ", not connected");
    TextEndLine(text);
}

void AppendNetworkSettings(BoundedText *text, DeviceHandle handle) {
    NetworkPortState state;
    if (!IsNetworkHandle(handle) || !DescribeNetworkPort(handle, &state)) return;
    TextAppendLabel(text, "network");
    if (state.kind == kPortSocket) {
        TextAppend(text, "socket port: the server keeps its own settings, nothing sent");
    } else if (state.settingsConfirmed) {
        AppendComPortSettings(text, state.confirmed);
        TextAppend(text, " confirmed by the server");
    } else {
        TextAppend(text, "not all confirmed; the server last confirmed ");
        AppendComPortSettings(text, state.confirmed);
    }
    TextEndLine(text);
}
