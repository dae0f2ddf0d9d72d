// Which of a kind's few slots hold an open port, and the handle each open
// was given (library_handle.h): a new serial number at every open, so that
// a handle closed long ago names no port opened since.
//
// The table takes no lock of its own: each kind calls it under the one it
// keeps for its table (a network connection's spin lock, a loopback or
// replayed port's wait), since how a kind may wait is its own affair.
#ifndef SEVRINPORT_DEVICE_SLOT_TABLE_H
#define SEVRINPORT_DEVICE_SLOT_TABLE_H

#include "serial_device.h"

#include <stdint.h>

// The most slots a handle can name: bits 2..3.
const int kMaxSlots = 4;

struct SlotTable {
    int32_t tag;     // the kind's handle tag
    int slots;       // how many of the four the kind uses
    uint32_t serial; // the last open's
    // kSlotFree, kSlotTaken (being opened, no handle yet) or the handle of
    // the port open in it.
    DeviceHandle held[kMaxSlots];
};
const DeviceHandle kSlotFree = 0;
const DeviceHandle kSlotTaken = kNoDevice;

// A kind's table as it is at load: every slot free.
constexpr SlotTable SlotTableOf(int32_t tag, int slots) { return SlotTable{tag, slots, 0, {}}; }

// Takes the lowest free slot for an open on its way, or gives -1 when every
// one is taken.
int TakeSlot(SlotTable *table);
// Gives a taken slot the handle of a new open, and returns it.
DeviceHandle NameSlot(SlotTable *table, int slot);
// The slot whose open port handle names; -1 for any other handle, a stale
// one included.
int SlotOfHandle(const SlotTable &table, DeviceHandle handle);
// The slot's handle names nothing from now on, while the slot stays taken
// until freed: a close on its way, which calls may still be leaving.
void UnnameSlot(SlotTable *table, int slot);
// The slot is free again; its handle names nothing from now on.
void FreeSlot(SlotTable *table, int slot);

#endif
