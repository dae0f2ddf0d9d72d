#include "map_devices.h"

#include "../device/library_handle.h"
#include "../loop/loop_device.h"
#include "../network/network_device.h"
#include "../replay/replay_device.h"
#include "../text/bounded_text.h"
#include "../usb/adapter_device.h"
#include "map_grammar.h"

#include <string.h>

const MapDevice kMapDevices[] = {
    {"network", &kNetworkDevice, kNetworkHandleTag},
    {"loop", &kLoopDevice, kLoopHandleTag},
    {"replay", &kReplayDevice, kReplayHandleTag},
    // These two hand out the machine's own kernel handle.
    {"usb", &kUsbAdapterDevice, 0},
    {"renumbered", &kRenumberedDevice, 0},
};
const size_t kMapDeviceCount = sizeof kMapDevices / sizeof kMapDevices[0];

const DeviceKind *DeviceOfEntry(const char *entry) {
    const MapGrammar *grammar = GrammarOfEntry(entry);
    if (grammar == NULL) return NULL;
    for (size_t i = 0; i < kMapDeviceCount; ++i)
        if (strcmp(kMapDevices[i].label, grammar->label) == 0) return kMapDevices[i].kind;
    return NULL;
}

void DescribeUnclaimedEntry(const char *entry, DeviceDescription *description) {
    BoundedText text = TextIn(description->text, sizeof description->text);
    TextAppendQuoted(&text, reinterpret_cast<const unsigned char *>(entry), strlen(entry));
    TextAppend(&text, ", not opened");
    description->label = "mapped";
}
