// portcheck list: every COM port of the machine, what it knows of each and
// whether each opens now; then the ports Sevrinport.ini sends to network
// servers, and whether they answer. Returns the exit status.
#ifndef PORTCHECK_PORT_LIST_H
#define PORTCHECK_PORT_LIST_H

#include "options.h"

int ListPorts(const CheckOptions &options);

#endif
