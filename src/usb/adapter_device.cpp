#include "adapter_device.h"

#include "../device/device_errors.h"
#include "../local/local_device.h"
#include "../text/bounded_text.h"
#include "../text/c_string.h"
#include "../thread/spin_lock.h"
#include "adapter_log.h"
#include "adapter_text.h"
#include "present_ports.h"
#include "usb_entry.h"

#include <string.h>

namespace {

// What the last usb:// open found, for the trace's line of it: the lookup
// is made once, at the open.
struct LastFinding {
    // Guards the three fields below, so that a reader on another thread sees the handle, entry and
    // finding of one and the same open.
    SpinLock lock;
    DeviceHandle opened;
    char entry[512];
    char finding[kDeviceDescriptionSize - 520];
};
LastFinding g_last;

// Number 12 becomes "\\.\COM12"; Windows needs that prefix for numbers above 9. The path serves as
// both target and name, since no map entry stands behind this open.
DeviceHandle OpenMachinePort(int32_t number) {
    char device[32];
    BoundedText name = TextIn(device, sizeof device);
    TextAppend(&name, "\\\\.\\COM");
    TextAppendSigned(&name, number);
    return kLocalDevice.open(device, device);
}

void Remember(const char *entry, DeviceHandle opened, const char *finding) {
    const SpinLockHeld held(&g_last.lock);
    g_last.opened = opened;
    CopyBounded(g_last.entry, entry, sizeof g_last.entry);
    CopyBounded(g_last.finding, finding, sizeof g_last.finding);
}

DeviceHandle OpenAdapter(const char *target, const char *name) {
    UsbEntry entry;
    // An entry that does not parse was refused, and logged, by the map.
    if (!ParseUsbEntry(target, &entry, NULL)) {
        SetThreadLastError(kErrorBadPathname);
        return kNoDevice;
    }
    PresentPort listed[kMaxPresentPorts];
    AdapterSearch search;
    // The listing fills at most kMaxPresentPorts elements but returns the full count, so the
    // search can tell how many ports it was not given.
    SearchAdapters(entry, listed, ListPresentPorts(listed, kMaxPresentPorts), &search);
    char finding[2048];
    BoundedText text = TextIn(finding, sizeof finding);
    AppendAdapterFinding(&text, search, entry);
    if (search.matches != 1) {
        Remember(target, kNoDevice, finding);
        const uint32_t code = search.matches == 0 ? kErrorNoAdapter : kErrorSeveralAdapters;
        LogAdapterRefusal(name, target, code, finding);
        // Set last, so that nothing run before the return can replace the code the caller reads.
        SetThreadLastError(code);
        return kNoDevice;
    }
    const DeviceHandle opened = OpenMachinePort(search.ports[search.first].portNumber);
    Remember(target, opened, finding);
    return opened;
}

DeviceHandle OpenRenumbered(const char *target, const char *) {
    int32_t number = 0;
    // An entry that does not parse was refused, and logged, by the map.
    if (!ParseRenumberEntry(target, &number, NULL)) {
        SetThreadLastError(kErrorBadPathname);
        return kNoDevice;
    }
    return OpenMachinePort(number);
}

// The slot may already hold another open's finding, so it is used only when both handle and entry
// agree. Otherwise the text is just the quoted entry, with the failure note if there is one. A
// refused open agrees too, as it was remembered with kNoDevice.
void DescribeAdapterOpen(const char *target, DeviceHandle opened, uint32_t, DeviceDescription *description) {
    BoundedText text = TextIn(description->text, sizeof description->text);
    TextAppendQuoted(&text, reinterpret_cast<const unsigned char *>(target), strlen(target));
    TextAppend(&text, " ");
    {
        const SpinLockHeld held(&g_last.lock);
        if (g_last.opened == opened && strcmp(g_last.entry, target) == 0) TextAppend(&text, g_last.finding);
    }
    // Also follows a finding such as "is COM7", when the adapter was found but its port did not
    // open.
    if (opened == kNoDevice) TextAppend(&text, ", not opened");
    description->label = "usb";
}

// Needs no remembered finding: parsing the entry again gives the same number the open used.
void DescribeRenumberedOpen(const char *target, DeviceHandle opened, uint32_t, DeviceDescription *description) {
    BoundedText text = TextIn(description->text, sizeof description->text);
    TextAppendQuoted(&text, reinterpret_cast<const unsigned char *>(target), strlen(target));
    int32_t number = 0;
    if (ParseRenumberEntry(target, &number, NULL)) {
        TextAppend(&text, ", the machine's own COM");
        TextAppendSigned(&text, number);
    }
    if (opened == kNoDevice) TextAppend(&text, ", not opened");
    description->label = "renumbered";
}

// The handle is a kernel one, which the router hands to the machine's own
// port: these are there for the table's sake.
int32_t Close(DeviceHandle handle) { return kLocalDevice.close(handle); }
int32_t ReadSettings(DeviceHandle handle, DeviceSettings *settings) {
    return kLocalDevice.readSettings(handle, settings);
}
int32_t ApplySettings(DeviceHandle handle, const DeviceSettings *settings) {
    return kLocalDevice.applySettings(handle, settings);
}
int32_t Write(DeviceHandle handle, const void *bytes, uint32_t count, uint32_t *written) {
    return kLocalDevice.write(handle, bytes, count, written);
}
int32_t Read(DeviceHandle handle, void *bytes, uint32_t count, uint32_t *received) {
    return kLocalDevice.read(handle, bytes, count, received);
}
int32_t QueryLineStatus(DeviceHandle handle, LineStatus *status) {
    return kLocalDevice.queryLineStatus(handle, status);
}

} // namespace

// The two kinds differ only in how they open and describe. They can share the other six functions
// because either open returns a handle made by kLocalDevice.
const DeviceKind kUsbAdapterDevice =
    DeviceKind(OpenAdapter, Close, ReadSettings, ApplySettings, Write, Read, QueryLineStatus)
        .DescribingOpen(DescribeAdapterOpen);
const DeviceKind kRenumberedDevice =
    DeviceKind(OpenRenumbered, Close, ReadSettings, ApplySettings, Write, Read, QueryLineStatus)
        .DescribingOpen(DescribeRenumberedOpen);
