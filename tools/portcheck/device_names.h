// The names the machine gives its COM ports outside the device class: the
// DOS device names (what "COM7" leads to) and the registry's serial device
// map, HKLM\HARDWARE\DEVICEMAP\SERIALCOMM, which every serial driver fills.
#ifndef PORTCHECK_DEVICE_NAMES_H
#define PORTCHECK_DEVICE_NAMES_H

#include <map>
#include <string>

// Each COMn among the DOS device names, with the device it names
// ("\Device\Serial0"), or "" when the name leads nowhere the platform says.
std::map<int, std::string> DosComDevices();

// Each COMn the serial device map names, with the name of its value there:
// the driver's device for the port.
std::map<int, std::string> SerialCommDevices();

#endif
