#include "network_ports.h"

#include "com_names.h"
#include "mapped_port.h"
#include "network/network_handle.h"
#include "network/port_url.h"
#include "platform_text.h"
#include "rows.h"

#include <windows.h>

#include <string.h>

std::string SettingsFileOf(HMODULE library) {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(library, path, sizeof path);
    if (length == 0 || length >= sizeof path) return "";
    std::string file(path, length);
    const size_t slash = file.find_last_of("\\/");
    return file.substr(0, slash == std::string::npos ? 0 : slash + 1) + "Sevrinport.ini";
}

bool SettingsFileExists(const std::string &settingsFile) {
    return !settingsFile.empty() && GetFileAttributesA(settingsFile.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<NetworkPort> ReadNetworkPorts(const std::string &settingsFile) {
    std::vector<NetworkPort> ports;
    if (!SettingsFileExists(settingsFile)) return ports;
    char section[32 * 1024];
    const DWORD length = GetPrivateProfileSectionA("Ports", section, sizeof section, settingsFile.c_str());
    for (DWORD at = 0; at < length && section[at] != '\0'; at += static_cast<DWORD>(strlen(&section[at])) + 1) {
        const std::string entry = &section[at];
        const size_t equals = entry.find('=');
        if (equals == std::string::npos) continue;
        NetworkPort port;
        port.key = entry.substr(0, equals);
        port.url = entry.substr(equals + 1);
        port.number = ComNumberOf(port.key);
        ports.push_back(port);
    }
    return ports;
}

std::string MappedUrlOf(const std::string &settingsFile, int number) {
    if (!SettingsFileExists(settingsFile)) return "";
    char url[kMaxPortUrlLength];
    const std::string key = "COM" + std::to_string(number);
    const DWORD length = GetPrivateProfileStringA("Ports", key.c_str(), "", url, sizeof url, settingsFile.c_str());
    return std::string(url, length);
}

std::string AnswerThroughLibrary(const SevrinportCalls &calls, DialogWatcher &dialogs, int number) {
    OpenCommParams open = {};
    open.portNumber = number;
    SetLastError(0);
    const int32_t handle = calls.OpenComm32(&open);
    const DWORD openError = GetLastError();
    std::string answer;
    if (handle > 0) {
        CloseCommParams close = {handle};
        const int32_t closed = calls.CloseComm32(&close);
        const std::string closing = closed != 0 ? ", CloseComm32 closed it" : ", but CloseComm32 failed";
        answer = IsLibraryMadeHandle(handle)
                     ? "answers: OpenComm32 returned " + std::string(LibraryHandleKind(handle)) + " handle " +
                           std::to_string(handle) + closing
                     : "opened a local port instead: OpenComm32 returned handle " + std::to_string(handle) +
                           ", which is no network handle (this library does not read the map)" + closing;
    } else {
        answer = "does not answer: OpenComm32 returned " + std::to_string(handle) +
                 (openError != 0 ? " (the thread's last error says " + ErrorCodeText(openError) + ")" : "");
    }
    for (const SeenDialog &dialog : dialogs.Take()) answer += "; " + DialogText(dialog);
    return answer;
}
