#include "port_list.h"

#include "device_names.h"
#include "network_ports.h"
#include "platform_text.h"
#include "port_probe.h"
#include "ports_class.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/sevrinport_binding.h"

#include <windows.h>

#include <stdio.h>

#include <set>

namespace {

std::string OrDash(const std::string &text) { return text.empty() ? "-" : text; }

void ListMachinePorts() {
    const std::map<int, std::string> dos = DosComDevices();
    const std::map<int, std::string> serialComm = SerialCommDevices();
    const std::map<int, PortsClassEntry> portsClass = PortsClassDevices();
    std::set<int> numbers;
    for (const auto &port : dos) numbers.insert(port.first);
    for (const auto &port : serialComm) numbers.insert(port.first);
    for (const auto &port : portsClass) numbers.insert(port.first);

    printf("portcheck: %zu COM port%s on this machine, by number; each opened a moment to see whether it is free, "
           "then closed\n\n",
           numbers.size(), numbers.size() == 1 ? "" : "s");
    if (numbers.empty()) return;
    printf("  %-7s %-22s %-22s %s\n", "port", "device", "SERIALCOMM", "opens now");
    for (int number : numbers) {
        const auto inDos = dos.find(number);
        const auto inMap = serialComm.find(number);
        printf("  %-7s %-22s %-22s %s\n", PortName(number).c_str(),
               OrDash(inDos == dos.end() ? "" : inDos->second).c_str(),
               OrDash(inMap == serialComm.end() ? "" : inMap->second).c_str(), OpensNow(number).c_str());
        const auto inClass = portsClass.find(number);
        if (inClass == portsClass.end()) continue;
        const PortsClassEntry &entry = inClass->second;
        std::string known = "\"" + entry.friendlyName + "\", hardware id " + OrDash(entry.hardwareId);
        if (!entry.usb.vendor.empty())
            known += "; USB vendor " + entry.usb.vendor + " product " + entry.usb.product + ", serial number " +
                     (entry.usb.serial.empty() ? "none" : entry.usb.serial);
        printf("  %-7s Ports class: %s\n", "", known.c_str());
    }
}

} // namespace

int ListPorts(const CheckOptions &options) {
    ListMachinePorts();
    fflush(stdout);

    SevrinportLibrary library;
    if (!library.Load(options.dllPath)) {
        printf("\nnetwork ports: not known, %s\n", LoadFailureText(library, options.dllPath).c_str());
        return 3;
    }
    const std::string settingsFile = SettingsFileOf(library.module());
    const std::vector<NetworkPort> network = ReadNetworkPorts(settingsFile);
    if (network.empty()) {
        printf("\nno ports mapped to network servers: %s %s\n",
               SettingsFileExists(settingsFile) ? "no [Ports] entries in" : "there is no",
               OrDash(settingsFile).c_str());
        return 0;
    }
    printf("\nports mapped to network servers by [Ports] in %s; each asked through OpenComm32 and "
           "CloseComm32:\n\n",
           settingsFile.c_str());
    printf("  %-7s %-34s %s\n", "port", "server", "answers");
    DialogWatcher dialogs;
    if (!dialogs.Start(!options.leaveDialogs))
        fprintf(stderr, "portcheck: cannot watch for dialogs; any dialog will wait for you\n");
    for (const NetworkPort &port : network) {
        const std::string answer = port.number > 0 ? AnswerThroughLibrary(library.calls(), dialogs, port.number)
                                                   : "not asked: '" + port.key + "' is no COMn name";
        printf("  %-7s %-34s %s\n", port.key.c_str(), port.url.c_str(), answer.c_str());
    }
    dialogs.Stop();
    return 0;
}
