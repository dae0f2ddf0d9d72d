#include "port_list.h"

#include "device_names.h"
#include "map_entry_text.h"
#include "network_ports.h"
#include "platform_text.h"
#include "port_probe.h"
#include "ports_class.h"
#include "settings_location.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/sevrinport_binding.h"

#include <windows.h>

#include <stdio.h>

#include <set>

namespace {

std::string OrDash(const std::string &text) { return text.empty() ? "-" : text; }

// Only with --open is each port opened: an open raises DTR and RTS on many
// drivers, which resets many boards.
void ListMachinePorts(bool openEach) {
    const std::map<int, std::string> dos = DosComDevices();
    const std::map<int, std::string> serialComm = SerialCommDevices();
    const std::map<int, PortsClassEntry> portsClass = PortsClassDevices();
    std::set<int> numbers;
    for (const auto &port : dos) numbers.insert(port.first);
    for (const auto &port : serialComm) numbers.insert(port.first);
    for (const auto &port : portsClass) numbers.insert(port.first);

    printf("portcheck: %zu COM port%s on this machine, by number; %s\n\n", numbers.size(),
           numbers.size() == 1 ? "" : "s",
           openEach ? "each opened a moment to see whether it is free, then closed"
                    : "none opened (list --open opens each a moment to see whether it is free)");
    if (numbers.empty()) return;
    if (openEach)
        printf("  %-7s %-22s %-22s %s\n", "port", "device", "SERIALCOMM", "opens now");
    else
        printf("  %-7s %-22s %s\n", "port", "device", "SERIALCOMM");
    for (int number : numbers) {
        const auto inDos = dos.find(number);
        const auto inMap = serialComm.find(number);
        const std::string device = OrDash(inDos == dos.end() ? "" : inDos->second);
        const std::string inSerialComm = OrDash(inMap == serialComm.end() ? "" : inMap->second);
        if (openEach)
            printf("  %-7s %-22s %-22s %s\n", PortName(number).c_str(), device.c_str(), inSerialComm.c_str(),
                   OpensNow(number).c_str());
        else
            printf("  %-7s %-22s %s\n", PortName(number).c_str(), device.c_str(), inSerialComm.c_str());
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

// What the library makes of an entry, read from the file alone.
std::string EntryAsRead(const NetworkPort &port) {
    if (port.number <= 0) return "not asked: '" + port.key + "' is no COMn name";
    if (!port.refusal.empty()) return "refused: the entry " + port.refusal;
    return DescribeMapEntry(port.url);
}

void ListMapEntries(const std::string &settingsFile, const std::vector<NetworkPort> &entries) {
    printf("\nports that [Ports] in %s maps, as the library reads each entry; none connected to (list --open "
           "asks each through OpenComm32 and CloseComm32):\n\n",
           settingsFile.c_str());
    printf("  %-7s %-34s %s\n", "port", "entry", "the library");
    for (const NetworkPort &port : entries)
        printf("  %-7s %-34s %s\n", port.key.c_str(), port.url.c_str(), EntryAsRead(port).c_str());
}

// A refused entry or a key the library never looks up reaches no server:
// it is not asked.
void AskMapEntries(const SevrinportCalls &calls, const CheckOptions &options, const std::string &settingsFile,
                   const std::vector<NetworkPort> &entries) {
    printf("\nports mapped to network servers by [Ports] in %s; each asked through OpenComm32 and "
           "CloseComm32:\n\n",
           settingsFile.c_str());
    printf("  %-7s %-34s %s\n", "port", "server", "answers");
    DialogWatcher dialogs;
    if (!dialogs.Start(!options.leaveDialogs))
        fprintf(stderr, "portcheck: cannot watch for dialogs; any dialog will wait for you\n");
    for (const NetworkPort &port : entries) {
        const bool asked = port.number > 0 && port.refusal.empty();
        const std::string answer =
            asked ? AnswerThroughLibrary(calls, dialogs, port.number, port.url) : EntryAsRead(port);
        printf("  %-7s %-34s %s\n", port.key.c_str(), port.url.c_str(), answer.c_str());
    }
    dialogs.Stop();
}

} // namespace

int ListPorts(const CheckOptions &options) {
    ListMachinePorts(options.openEach);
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
    if (options.openEach)
        AskMapEntries(library.calls(), options, settingsFile, network);
    else
        ListMapEntries(settingsFile, network);
    return 0;
}
