#include "adapter_search.h"

#include "../text/c_string.h"

#include <string.h>

namespace {

// What the reader would take otherwise: the options' separators, the
// escape itself, and bytes a settings line trims or cannot hold.
bool NeedsEncoding(unsigned char c) { return c == '&' || c == '?' || c == '%' || c <= ' ' || c >= 0x7f; }

// Each byte that needs it becomes three characters: a space (0x20) is written "%20", and 0xE9 is
// written "%E9".
void AppendEncoded(BoundedText *text, const char *value) {
    for (const char *c = value; *c != '\0'; ++c) {
        // Plain char may be signed; unsigned keeps bytes from 0x80 up positive, both for the range
        // test and as indexes into kDigits.
        const unsigned char byte = static_cast<unsigned char>(*c);
        if (!NeedsEncoding(byte)) {
            TextAppendBytes(text, c, 1);
            continue;
        }
        static const char kDigits[] = "0123456789ABCDEF";
        const char escape[3] = {'%', kDigits[byte >> 4], kDigits[byte & 0xf]};
        TextAppendBytes(text, escape, 3);
    }
}

// The caller's flag starts true, so the first option written gets "?" and later ones "&",
// whichever options are left out.
void AppendOption(BoundedText *text, bool *first, const char *name) {
    TextAppend(text, *first ? "?" : "&");
    TextAppend(text, name);
    TextAppend(text, "=");
    *first = false;
}

size_t CountMatches(const UsbEntry &entry, const UsbIdentity *ports, size_t count) {
    size_t matches = 0;
    for (size_t i = 0; i < count; ++i)
        if (UsbEntryMatches(entry, ports[i])) ++matches;
    return matches;
}

// Zeroing leaves serial and location empty, which is how an entry says nothing of them. The
// interface needs kWholeDevice set explicitly for the same meaning.
UsbEntry BareEntry(const UsbIdentity &port) {
    UsbEntry entry;
    memset(&entry, 0, sizeof entry);
    memcpy(entry.vendor, port.vendor, sizeof entry.vendor);
    memcpy(entry.product, port.product, sizeof entry.product);
    entry.interfaceNumber = kWholeDevice;
    return entry;
}

} // namespace

void ReadAdapters(const PresentPort *listed, size_t present, AdapterSearch *search) {
    search->present = present;
    // Keeps the loop inside the ports array: with 40 present, 32 are read and present still says
    // 40.
    search->listed = present < kMaxPresentPorts ? present : kMaxPresentPorts;
    search->matches = 0;
    search->first = 0;
    for (size_t i = 0; i < search->listed; ++i) ReadUsbIdentity(listed[i], &search->ports[i]);
}

// Starts its counts afresh, so ports read once can be matched against several entries in turn.
void MatchAdapters(const UsbEntry &entry, AdapterSearch *search) {
    search->matches = 0;
    search->first = 0;
    for (size_t i = 0; i < search->listed; ++i) {
        if (!UsbEntryMatches(entry, search->ports[i])) continue;
        // The count goes on past the first match, because callers must tell one match from
        // several.
        if (search->matches++ == 0) search->first = i;
    }
}

void SearchAdapters(const UsbEntry &entry, const PresentPort *listed, size_t present, AdapterSearch *search) {
    ReadAdapters(listed, present, search);
    MatchAdapters(entry, search);
}

// Of two adapters with the same ids and serials A1 and B2, each is picked by its serial. If both
// had the same serial, the tries would go on to the interface and then the location. The index
// must be below count.
AdapterPick AppendPickingEntry(const UsbIdentity *ports, size_t count, size_t index, BoundedText *text) {
    const UsbIdentity &port = ports[index];
    // Tried in this order: what follows the adapter from socket to socket
    // first, the socket next, the ids alone last.
    struct Try {
        bool serial, location, interfaceNumber;
        AdapterPick pick;
    };
    static const Try kTries[] = {
        {true, false, false, kPickedBySerial},   {true, false, true, kPickedBySerial},
        {false, true, false, kPickedByLocation}, {false, true, true, kPickedByLocation},
        {false, false, false, kPickedByIds},     {false, false, true, kPickedByIds},
    };
    // Stays the result when no try matches exactly one port: the ids alone, reported as
    // kPickedByNothing.
    UsbEntry chosen = BareEntry(port);
    AdapterPick pick = kPickedByNothing;
    for (const Try &option : kTries) {
        // Without this, a port lacking a serial would be tried with an empty one, which is just
        // the bare ids, and a match would be reported as picked by serial.
        if ((option.serial && port.serial[0] == '\0') || (option.location && port.location[0] == '\0') ||
            (option.interfaceNumber && port.interfaceNumber == kWholeDevice))
            continue;
        UsbEntry entry = BareEntry(port);
        if (option.serial) CopyBounded(entry.serial, port.serial, sizeof entry.serial);
        if (option.location) CopyBounded(entry.location, port.location, sizeof entry.location);
        if (option.interfaceNumber) entry.interfaceNumber = port.interfaceNumber;
        if (CountMatches(entry, ports, count) == 1) {
            chosen = entry;
            pick = option.pick;
            break;
        }
    }
    AppendUsbEntry(text, chosen);
    return pick;
}

void AppendUsbEntry(BoundedText *text, const UsbEntry &entry) {
    TextAppend(text, kUsbScheme);
    TextAppend(text, entry.vendor);
    TextAppend(text, ":");
    TextAppend(text, entry.product);
    bool first = true;
    if (entry.serial[0] != '\0') {
        AppendOption(text, &first, "serial");
        AppendEncoded(text, entry.serial);
    }
    if (entry.location[0] != '\0') {
        AppendOption(text, &first, "location");
        AppendEncoded(text, entry.location);
    }
    if (entry.interfaceNumber != kWholeDevice) {
        AppendOption(text, &first, "interface");
        TextAppendSigned(text, entry.interfaceNumber);
    }
}
