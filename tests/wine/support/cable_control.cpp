#include "support/cable_control.h"

#include <windows.h>

#include <stdio.h>

#include "support/scratch_directory.h"

namespace {

const DWORD kAnswerBudgetMs = 5000;

} // namespace

bool PortsDirectory(std::string *directory) {
    char unixPath[MAX_PATH] = {0};
    const DWORD n = GetEnvironmentVariableA("WINE_PORTS", unixPath, MAX_PATH);
    if (n == 0 || n >= MAX_PATH || unixPath[0] != '/') return false;
    std::string path = "Z:";
    for (const char *p = unixPath; *p != '\0'; ++p) path += (*p == '/') ? '\\' : *p;
    *directory = path;
    return true;
}

std::string PortsFile(const char *name) {
    std::string directory;
    if (!PortsDirectory(&directory)) return std::string();
    std::string content;
    if (!ReadWholeFile(directory + "\\" + name, &content)) return std::string();
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.pop_back();
    return content;
}

bool ControlRequest(const char *fifoName, const char *request) {
    static unsigned serial = 0;
    std::string directory;
    if (!PortsDirectory(&directory)) return false;

    char line[96];
    const int length = snprintf(line, sizeof line, "%s %u\n", request, ++serial);
    HANDLE fifo = CreateFileA((directory + "\\" + fifoName).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              NULL, OPEN_EXISTING, 0, NULL);
    if (fifo == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL sent = WriteFile(fifo, line, static_cast<DWORD>(length), &written, NULL);
    CloseHandle(fifo);
    if (!sent || written != static_cast<DWORD>(length)) return false;

    char expected[32];
    snprintf(expected, sizeof expected, "%u ok\n", serial);
    char failed[32];
    snprintf(failed, sizeof failed, "%u failed\n", serial);
    const std::string done = directory + "\\" + fifoName + ".done";
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < kAnswerBudgetMs) {
        std::string answer;
        if (ReadWholeFile(done, &answer)) {
            if (answer == expected) return true;
            if (answer == failed) return false;
        }
        Sleep(10);
    }
    return false;
}

namespace {

bool Request(const char *verb, const char *cable) {
    return ControlRequest("control", (std::string(verb) + " " + cable).c_str());
}

} // namespace

bool CableControlAvailable(std::string *reason) {
    std::string directory;
    if (!PortsDirectory(&directory)) {
        *reason = "WINE_PORTS is not set: run under run-wine-tests.sh";
        return false;
    }
    // GetFileAttributesA fails on a FIFO under Wine; opening it does not.
    HANDLE fifo = CreateFileA((directory + "\\control").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              NULL, OPEN_EXISTING, 0, NULL);
    if (fifo != INVALID_HANDLE_VALUE) CloseHandle(fifo);
    if (fifo == INVALID_HANDLE_VALUE) {
        *reason = "the environment serves no cable control at " + directory + "\\control";
        return false;
    }
    return true;
}

bool CutCable(const char *cable) { return Request("cut", cable); }

bool MendCable(const char *cable) { return Request("mend", cable); }
