// The port map's two entries that open a port of the machine itself:
//   usb://VID:PID[?serial=S&location=L&interface=N]
//       the one present USB serial adapter that is what the entry says,
//       whatever COM number the machine gave it: VID and PID four hex
//       digits each, serial matched without case, location as the
//       platform writes it ("Port_#0002.Hub_#0001"), interface decimal (a
//       composite device's MI_xx, FTDI's channel with A as 0); option
//       names in any case, each at most once; a value holding '&', '?' or
//       '%' is written percent-encoded ("%26")
//   COMm, or \\.\COMm
//       the machine's own COMm: the number renamed, m from 1 without
//       leading zeros, any case
#ifndef SEVRINPORT_USB_USB_ENTRY_H
#define SEVRINPORT_USB_USB_ENTRY_H

#include "../options/entry_options.h"
#include "present_ports.h"
#include "usb_identity.h"

#include <stdint.h>

extern const char kUsbScheme[]; // "usb://"
// Its options, as the one options reader takes them.
extern const EntryOptions kUsbOptions;

struct UsbEntry {
    char vendor[5]; // upper case
    char product[5];
    char serial[kDeviceIdSize];   // "" when not asked for
    char location[kLocationSize]; // "" when not asked for
    int32_t interfaceNumber;      // kWholeDevice when not asked for
};

// False for anything but exactly the form above, each option at most
// once, with why in the words that follow "does not parse: ".
bool ParseUsbEntry(const char *text, UsbEntry *entry, EntryReason *reason);

// Whether the port is the adapter the entry asks for: one that has a COM
// number to open.
bool UsbEntryMatches(const UsbEntry &entry, const UsbIdentity &port);

// Whether text is written as a COM number ("COM", any case, or "\\.\"
// first), right or wrong: such an entry is never a URL.
bool IsRenumberEntry(const char *text);
// Its number m; false, with why, when it is no number from 1 without
// leading zeros.
bool ParseRenumberEntry(const char *text, int32_t *number, EntryReason *reason);

#endif
