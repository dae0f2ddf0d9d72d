// The log's entry for a usb:// open that is refused, written once per
// process and again when what is present changes, so that a re-plug is
// never hidden behind a stale entry:
//   "  OpenComm32 of COM1 is refused with error 2, never the machine's own
//   COM1: usb://0403:6001?serial=A12345 is no serial port present
//   (present: COM14 usb://0403:6001?serial=B1)"
#ifndef SEVRINPORT_USB_ADAPTER_LOG_H
#define SEVRINPORT_USB_ADAPTER_LOG_H

#include <stdint.h>

// name is the device opened ("\\.\COM1"); finding what the search found
// (adapter_text.h). Leaves the thread's last error as it was.
void LogAdapterRefusal(const char *name, const char *entry, uint32_t code, const char *finding);

#endif
