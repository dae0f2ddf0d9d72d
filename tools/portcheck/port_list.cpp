#include "port_list.h"

#include "device_names.h"
#include "map_entry_text.h"
#include "network_ports.h"
#include "platform_text.h"
#include "port_probe.h"
#include "settings_location.h"
#include "usb/adapter_search.h"
#include "usb/present_ports.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/sevrinport_binding.h"

#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <map>
#include <set>
#include <vector>

namespace {

std::string OrDash(const std::string &text) { return text.empty() ? "-" : text; }

// What the machine's device manager knows of each present port, by number.
struct KnownPort {
    const PresentPort *port;
    const UsbIdentity *usb;
    size_t index; // in the search
};

// For a USB port, the line to paste into [Ports], and what tells it apart
// from the others of its kind.
std::string EntryToPaste(const AdapterSearch &search, size_t index) {
    char buffer[1024];
    BoundedText text = TextIn(buffer, sizeof buffer);
    const AdapterPick pick = AppendPickingEntry(search.ports, search.listed, index, &text);
    std::string line = std::string("entry to paste: COM1=") + buffer + " (COM1: the number the application opens)";
    std::string alike;
    for (size_t i = 0; i < search.listed; ++i) {
        const UsbIdentity &other = search.ports[i];
        if (i == index || other.portNumber <= 0 || strcmp(other.vendor, search.ports[index].vendor) != 0 ||
            strcmp(other.product, search.ports[index].product) != 0)
            continue;
        alike += (alike.empty() ? "" : ", ") + PortName(other.portNumber);
    }
    if (pick == kPickedByLocation)
        line += "; told apart from " + alike +
                " only by the socket it is in: in another socket, or after the hubs enumerate anew, it needs "
                "another entry";
    if (pick == kPickedByNothing) line += "; alike in all an entry can say with " + alike + ": no entry picks it";
    return line;
}

std::string UsbWords(const UsbIdentity &usb) {
    std::string words = "USB vendor " + std::string(usb.vendor) + " product " + usb.product + ", serial number " +
                        (usb.serial[0] == '\0' ? "none" : usb.serial);
    if (usb.interfaceNumber != kWholeDevice) words += ", interface " + std::to_string(usb.interfaceNumber);
    if (usb.location[0] != '\0') words += ", at " + std::string(usb.location);
    return words;
}

// Only with --open is each port opened: an open raises DTR and RTS on many
// drivers, which resets many boards.
void ListMachinePorts(bool openEach) {
    const std::map<int, std::string> dos = DosComDevices();
    const std::map<int, std::string> serialComm = SerialCommDevices();
    std::vector<PresentPort> present(kMaxPresentPorts);
    AdapterSearch search;
    ReadAdapters(present.data(), ListPresentPorts(present.data(), present.size()), &search);
    std::map<int, KnownPort> known;
    for (size_t i = 0; i < search.listed; ++i)
        if (search.ports[i].portNumber > 0) known[search.ports[i].portNumber] = {&present[i], &search.ports[i], i};
    std::set<int> numbers;
    for (const auto &port : dos) numbers.insert(port.first);
    for (const auto &port : serialComm) numbers.insert(port.first);
    for (const auto &port : known) numbers.insert(port.first);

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
        const auto inClass = known.find(number);
        if (inClass == known.end()) continue;
        const KnownPort &entry = inClass->second;
        std::string words =
            "\"" + std::string(entry.port->friendlyName) + "\", hardware id " + OrDash(entry.port->hardwareId);
        if (entry.usb->vendor[0] != '\0') words += "; " + UsbWords(*entry.usb);
        printf("  %-7s Ports class: %s\n", "", words.c_str());
        if (entry.usb->vendor[0] != '\0') printf("  %-7s %s\n", "", EntryToPaste(search, entry.index).c_str());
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
