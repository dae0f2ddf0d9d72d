#include "usb_ports.h"

#include <string.h>

namespace {

void Put(char *to, size_t size, const char *text) {
    strncpy(to, text, size - 1);
    to[size - 1] = '\0';
}

} // namespace

PresentPort Port(const char *instanceId, const char *portName, const char *location) {
    PresentPort port;
    memset(&port, 0, sizeof port);
    Put(port.instanceId, sizeof port.instanceId, instanceId);
    Put(port.hardwareId, sizeof port.hardwareId, instanceId);
    Put(port.portName, sizeof port.portName, portName);
    Put(port.location, sizeof port.location, location);
    return port;
}

PresentPort PortOn(const char *instanceId, const char *portName, const char *parentId, const char *parentLocation) {
    PresentPort port = Port(instanceId, portName, "");
    Put(port.parentId, sizeof port.parentId, parentId);
    Put(port.parentLocation, sizeof port.parentLocation, parentLocation);
    return port;
}
