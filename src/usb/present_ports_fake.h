// The native tests' machine: the ports it has now, as a test sets them,
// and how often the library asked.
#ifndef SEVRINPORT_USB_PRESENT_PORTS_FAKE_H
#define SEVRINPORT_USB_PRESENT_PORTS_FAKE_H

#include "present_ports.h"

// Copies count ports (none with count 0), as a plug or an unplug would
// leave the machine.
void SetPresentPorts(const PresentPort *ports, size_t count);
size_t PresentPortListings();

#endif
