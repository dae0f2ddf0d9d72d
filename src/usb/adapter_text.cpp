/*
 * Puts a search's result into words. AppendAdapterFinding chooses the wording by the number of
 * matches and leaves the lists of ports to AppendPorts, which gets each port's entry from
 * AppendPickingEntry. The two Describe functions parse an entry themselves and append nothing when
 * it does not parse.
 */
#include "adapter_text.h"

namespace {

void AppendPortName(BoundedText *text, const UsbIdentity &port) {
    if (port.portNumber <= 0) {
        TextAppend(text, "a port with no COM number");
        return;
    }
    TextAppend(text, "COM");
    TextAppendSigned(text, port.portNumber);
}

// Each port with the entry that picks it alone.
void AppendPorts(BoundedText *text, const AdapterSearch &search, bool matchesOnly, const UsbEntry *entry) {
    // Changed only once a port has been written, so ports skipped as no match leave no stray
    // comma.
    const char *separator = "";
    for (size_t i = 0; i < search.listed; ++i) {
        const UsbIdentity &port = search.ports[i];
        if (matchesOnly && !UsbEntryMatches(*entry, port)) continue;
        TextAppend(text, separator);
        separator = ", ";
        AppendPortName(text, port);
        // Without a vendor there are no ids to build an entry from.
        if (port.vendor[0] == '\0') {
            TextAppend(text, " no USB device");
            continue;
        }
        TextAppend(text, " ");
        // Tested against every listed port, not just the matches, so a suggested entry also tells
        // the port from those left out here.
        if (AppendPickingEntry(search.ports, search.listed, i, text) == kPickedByNothing)
            TextAppend(text, " (alike in all an entry can say)");
    }
    // With 40 present and 32 listed this adds "8 more not read", in a list of matches too.
    if (search.present > search.listed) {
        TextAppend(text, separator);
        TextAppendUnsigned(text, search.present - search.listed);
        TextAppend(text, " more not read");
    }
}

} // namespace

void AppendAdapterFinding(BoundedText *text, const AdapterSearch &search, const UsbEntry &entry) {
    if (search.matches == 1) {
        TextAppend(text, "is ");
        AppendPortName(text, search.ports[search.first]);
        return;
    }
    if (search.matches == 0) {
        TextAppend(text, "is no serial port present (present: ");
        // AppendPorts writes nothing for an empty listing, so the text becomes "(present: none)".
        if (search.present == 0) TextAppend(text, "none");
        AppendPorts(text, search, false, &entry);
        TextAppend(text, ")");
        return;
    }
    TextAppend(text, "is ");
    TextAppendUnsigned(text, search.matches);
    TextAppend(text, " serial ports present, never a guess: ");
    AppendPorts(text, search, true, &entry);
}

// Lists the ports anew at each call, so the answer is of this moment and not of an earlier open.
void DescribeUsbEntry(const char *entry, BoundedText *text) {
    UsbEntry usb;
    if (!ParseUsbEntry(entry, &usb, NULL)) return;
    PresentPort listed[kMaxPresentPorts];
    AdapterSearch search;
    SearchAdapters(usb, listed, ListPresentPorts(listed, kMaxPresentPorts), &search);
    TextAppend(text, "the one present USB serial adapter that is ");
    AppendUsbEntry(text, usb);
    TextAppend(text, ", looked for at each open; now it ");
    AppendAdapterFinding(text, search, usb);
}

void DescribeRenumberedEntry(const char *entry, BoundedText *text) {
    int32_t number = 0;
    if (!ParseRenumberEntry(entry, &number, NULL)) return;
    TextAppend(text, "the machine's own COM");
    TextAppendSigned(text, number);
    TextAppend(text, ", by another number");
}
