// USB serial adapters that only the registry holds, which Wine's SetupAPI
// lists as present: a device key under Enum with the Ports class, its
// hardware ids, friendly name, location and Device Parameters\PortName,
// and its COM-port interface, linked. Wine ignores "present" for the class,
// so an unplug deletes the keys; a re-plug writes another port name.
#ifndef SEVRINPORT_WINSUPPORT_FAKE_ADAPTERS_H
#define SEVRINPORT_WINSUPPORT_FAKE_ADAPTERS_H

#include <string>
#include <vector>

struct FakeAdapter {
    std::string instanceId; // "USB\VID_0403&PID_6001\A12345"
    int port;               // the COM number its port name gives
    std::string location;   // "" for none
    // A CDC port that its driver puts in the Modem class: only its COM-port
    // interface says it is a serial port.
    bool modem = false;
};

// Writes the adapter's keys, or its new port number over the old one.
bool PlugAdapter(const FakeAdapter &adapter);
bool UnplugAdapter(const FakeAdapter &adapter);
// Its COM-port interface no longer linked (Linked=0), as its driver leaves
// it when the port goes.
bool UnlinkAdapter(const FakeAdapter &adapter);

// Plugs the adapters for a scope, and unplugs them whatever the test did.
class PluggedAdapters {
public:
    PluggedAdapters() = default;
    ~PluggedAdapters();
    PluggedAdapters(const PluggedAdapters &) = delete;
    PluggedAdapters &operator=(const PluggedAdapters &) = delete;
    bool Plug(const FakeAdapter &adapter);
    // To another COM number, as a re-plug into another socket does.
    bool Replug(const FakeAdapter &adapter, int port);

private:
    std::vector<FakeAdapter> plugged_;
};

#endif
