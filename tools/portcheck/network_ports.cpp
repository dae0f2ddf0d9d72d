#include "network_ports.h"

#include "device/device_errors.h"
#include "map_entry_text.h"
#include "options.h"
#include "platform_text.h"
#include "rows.h"
#include "settings/settings_keys.h"
#include "settings_view.h"

#include <windows.h>

#include <string.h>

bool SettingsFileExists(const std::string &settingsFile) {
    return !settingsFile.empty() && GetFileAttributesA(settingsFile.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<NetworkPort> ReadNetworkPorts(const std::string &settingsFile) {
    std::vector<NetworkPort> ports;
    const SettingsView view = ReadSettingsView(settingsFile);
    bool inPorts = false;
    for (const ViewLine &line : view.lines) {
        if (line.kind == kLineSection || line.kind == kLineBadSection)
            inPorts = line.kind == kLineSection && NameIs(line.name.data(), line.name.size(), kPortsSection);
        if (!inPorts || line.kind != kLineKey) continue;
        const SettingFound found = FindInView(view, kPortsSection, line.name.c_str());
        if (found.line != line.number) continue; // a copy the library ignores
        NetworkPort port;
        port.key = line.name;
        port.url = line.value;
        port.line = line.number;
        port.number = PortsKeyNumber(line.name.data(), line.name.size());
        port.refusal = MapRefusalText(JudgeMapEntry(found));
        ports.push_back(port);
    }
    return ports;
}

namespace {

// The code the library's open leaves is the one fact of its refusal that
// crosses the DLL: the network device's own code for a peer that echoes.
bool OpenMetRawPort(DWORD openError) { return openError == kErrorBadNetResponse; }

} // namespace

std::string AnswerThroughLibrary(const SevrinportCalls &calls, DialogWatcher &dialogs, int number,
                                 const std::string &entry, bool *answered) {
    OpenCommParams open = {};
    open.portNumber = number;
    SetLastError(0);
    const int32_t handle = calls.OpenComm32(&open);
    const DWORD openError = GetLastError();
    std::string answer;
    // A kind that opens the machine's own port hands out a kernel handle.
    const bool ofItsKind = IsLibraryMadeHandle(handle) || OpensMachinesOwnPort(entry);
    if (answered != NULL) *answered = handle > 0 && ofItsKind;
    if (handle > 0) {
        CloseCommParams close = {handle};
        const int32_t closed = calls.CloseComm32(&close);
        const std::string closing = closed != 0 ? ", CloseComm32 closed it" : ", but CloseComm32 failed";
        answer = ofItsKind ? "answers: OpenComm32 returned " + HandleWordOf(entry) + " handle " +
                                 std::to_string(handle) + closing
                           : "opened a local port instead: OpenComm32 returned handle " + std::to_string(handle) +
                                 ", which is no network handle (this library does not read the map)" + closing;
    } else if (OpenMetRawPort(openError)) {
        answer = "refused: a raw TCP port, no RFC 2217 server: it sends back what it is sent (OpenComm32 returned " +
                 std::to_string(handle) + ", " + ErrorCodeText(openError) + ")";
    } else {
        answer = "does not answer: OpenComm32 returned " + std::to_string(handle) +
                 (openError != 0 ? " (the thread's last error says " + ErrorCodeText(openError) + ")" : "");
    }
    for (const SeenDialog &dialog : dialogs.Take()) answer += "; " + DialogText(dialog);
    return answer;
}
