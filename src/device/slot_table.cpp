#include "slot_table.h"

#include "library_handle.h"

int TakeSlot(SlotTable *table) {
    for (int slot = 0; slot < table->slots; ++slot) {
        if (table->held[slot] != kSlotFree) continue;
        table->held[slot] = kSlotTaken;
        return slot;
    }
    return -1;
}

DeviceHandle NameSlot(SlotTable *table, int slot) {
    ++table->serial;
    table->held[slot] = LibraryHandle(table->tag, table->serial, slot);
    return table->held[slot];
}

int SlotOfHandle(const SlotTable &table, DeviceHandle handle) {
    if (!IsLibraryHandleOf(handle, table.tag)) return -1;
    const int slot = LibraryHandleSlot(handle);
    return slot < table.slots && table.held[slot] == handle ? slot : -1;
}

void UnnameSlot(SlotTable *table, int slot) { table->held[slot] = kSlotTaken; }

void FreeSlot(SlotTable *table, int slot) { table->held[slot] = kSlotFree; }
