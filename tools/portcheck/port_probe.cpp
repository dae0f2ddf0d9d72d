#include "port_probe.h"

#include "platform_text.h"
#include "winsupport/serial_line.h"

#include <windows.h>

std::string OpensNow(int number) {
    SetLastError(0);
    ScopedHandle port(OpenPortDirectly(number));
    if (!port.valid()) {
        const DWORD error = GetLastError();
        // A serial port is opened by one program at a time: another one's
        // handle makes the driver deny access.
        if (error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION) return "in use: " + ErrorCodeText(error);
        return "cannot open: " + ErrorCodeText(error);
    }
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    const BOOL serial = GetCommState(port.get(), &dcb);
    const DWORD error = serial ? 0 : GetLastError();
    return serial ? "free" : "opens, but answers no serial-port call: " + ErrorCodeText(error);
}
