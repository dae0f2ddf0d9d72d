#include "port_probe.h"

#include "platform_text.h"

#include <windows.h>

#include <stdio.h>

std::string OpensNow(int number) {
    char name[32];
    snprintf(name, sizeof name, "\\\\.\\COM%d", number);
    SetLastError(0);
    HANDLE port = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (port == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // A serial port is opened by one program at a time: another one's
        // handle makes the driver deny access.
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return "in use: " + ErrorCodeText(error);
        return "cannot open: " + ErrorCodeText(error);
    }
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    const BOOL serial = GetCommState(port, &dcb);
    const DWORD error = serial ? 0 : GetLastError();
    CloseHandle(port);
    return serial ? "free" : "opens, but answers no serial-port call: " + ErrorCodeText(error);
}
