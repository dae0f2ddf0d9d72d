// The device table: for each kind of mapped port, what opens an entry of
// it and the tag of the handles it makes. In the library only (the port
// checker reads the grammar table alone, map_grammar.h); the device router
// reads it at an open, by the entry's grammar row, and afterwards by the
// handle's tag.
//
// A row holds:
//   label  the grammar row's label ("loop"): every grammar row of that
//          label opens with this row's kind (rfc2217:// and socket:// are
//          both "network").
//   kind   its device operations (../device/device_kind.h).
//   tag    the tag of the handles the kind makes, bits 28..30 of each
//          (../device/library_handle.h gives the tags out); 0 for a kind
//          that hands out the machine's own kernel handle, whose calls
//          then go to the machine's own port.
#ifndef SEVRINPORT_PORT_MAP_MAP_DEVICES_H
#define SEVRINPORT_PORT_MAP_MAP_DEVICES_H

#include "../device/device_kind.h"

#include <stdint.h>

struct MapDevice {
    const char *label;
    const DeviceKind *kind;
    int32_t tag;
};

extern const MapDevice kMapDevices[];
extern const size_t kMapDeviceCount;

// The kind that opens entry, or NULL for an entry no kind claims.
const DeviceKind *DeviceOfEntry(const char *entry);

// What the trace shows of the refused open of an entry no kind claims (or
// one cut, given as ""): label "mapped", the entry, ", not opened".
void DescribeUnclaimedEntry(const char *entry, DeviceDescription *description);

#endif
