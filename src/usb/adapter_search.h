// A usb:// entry against the ports present now: never a guess. It finds
// the one adapter the entry means, or says that none or several are, and
// writes for any present adapter the entry that picks it alone, which the
// log's refusals and the port checker's list both show.
#ifndef SEVRINPORT_USB_ADAPTER_SEARCH_H
#define SEVRINPORT_USB_ADAPTER_SEARCH_H

#include "../text/bounded_text.h"
#include "usb_entry.h"
#include "usb_identity.h"

struct AdapterSearch {
    UsbIdentity ports[kMaxPresentPorts];
    size_t listed;  // of ports
    size_t present; // as many as the machine has, which may be more
    size_t matches;
    size_t first; // the first match, when there is one
};

// Reads who each listed port is (present as ListPresentPorts counted them).
void ReadAdapters(const PresentPort *listed, size_t present, AdapterSearch *search);
// Matches each port read.
void MatchAdapters(const UsbEntry &entry, AdapterSearch *search);
// Both.
void SearchAdapters(const UsbEntry &entry, const PresentPort *listed, size_t present, AdapterSearch *search);

enum AdapterPick {
    kPickedBySerial,   // the serial number (and interface) tell it apart
    kPickedByLocation, // only the socket it is plugged into does
    kPickedByIds,      // it is the only one of its vendor and product
    kPickedByNothing,  // two are alike in all the entry can say
};

// The entry that picks ports[index] alone among them, as
// "usb://0403:6001?serial=A12345": the serial number where one tells it
// apart, since it follows the adapter to any socket, else its location.
AdapterPick AppendPickingEntry(const UsbIdentity *ports, size_t count, size_t index, BoundedText *text);
// An entry as the map would hold it, values percent-encoded where needed.
void AppendUsbEntry(BoundedText *text, const UsbEntry &entry);

#endif
