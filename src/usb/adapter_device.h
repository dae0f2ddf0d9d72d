// The two kinds of mapped port that are a port of the machine itself:
// usb:// finds the adapter by what it is, whatever number the machine gave
// it, and COMn=COMm opens the machine's COMm by another number. Each opens
// the machine's own port and hands out its kernel handle, so that every
// later call is the machine's own port's, at its cost: only the open looks
// anything up.
#ifndef SEVRINPORT_USB_ADAPTER_DEVICE_H
#define SEVRINPORT_USB_ADAPTER_DEVICE_H

#include "../device/device_kind.h"

extern const DeviceKind kUsbAdapterDevice;
extern const DeviceKind kRenumberedDevice;

#endif
