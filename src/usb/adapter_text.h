// What a usb:// entry found, in the words the log, the trace and the port
// checker all show: the port it opens, or why none, with the present ports
// or the candidates, each with the entry that would pick it.
#ifndef SEVRINPORT_USB_ADAPTER_TEXT_H
#define SEVRINPORT_USB_ADAPTER_TEXT_H

#include "../text/bounded_text.h"
#include "adapter_search.h"

// The error an open is refused with: 2 (ERROR_FILE_NOT_FOUND) when no
// present port is the adapter, 161 (ERROR_BAD_PATHNAME) when several are.
const uint32_t kErrorNoAdapter = 2;
const uint32_t kErrorSeveralAdapters = 161;

// "is COM7"; "is no serial port present (present: COM3
// usb://0403:6001?serial=B777, COM4 no USB device)"; "is 2 serial ports
// present, never a guess: COM7 usb://0403:6001?serial=A12345, COM8
// usb://0403:6001?serial=B99".
void AppendAdapterFinding(BoundedText *text, const AdapterSearch &search, const UsbEntry &entry);

// What the port checker says of an entry: what a usb:// entry is and what
// it finds among the ports present now, or which port COMm is.
void DescribeUsbEntry(const char *entry, BoundedText *text);
void DescribeRenumberedEntry(const char *entry, BoundedText *text);

#endif
