// COM port names as the machine spells them: "COM7", any case; written
// back as PortName (options.h) writes them.
#ifndef PORTCHECK_COM_NAMES_H
#define PORTCHECK_COM_NAMES_H

#include <string>

// The number n of a name "COMn" (n from 1, no leading zero), or 0 when
// the name is not one: the rule of the library's [Ports] keys.
int ComNumberOf(const std::string &name);

#endif
