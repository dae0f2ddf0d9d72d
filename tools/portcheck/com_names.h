// COM port names as the machine spells them: "COM7", any case; written
// back as PortName (options.h) writes them.
#ifndef PORTCHECK_COM_NAMES_H
#define PORTCHECK_COM_NAMES_H

#include <string>

// The number n of a name "COMn" (n from 1), or 0 when the name is not one.
int ComNumberOf(const std::string &name);

#endif
