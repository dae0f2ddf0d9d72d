#include "port_setup.h"

#include "pattern.h"
#include "platform_text.h"

#include <stdio.h>

namespace {

DWORD LineMillisecondsPerByte(const CheckOptions &options) {
    const long bits = BitsPerCharacter(options.dataBits, options.parity, options.stopBits);
    return static_cast<DWORD>((bits * 1000 + options.baud - 1) / options.baud);
}

BYTE ParityCode(char parity) {
    switch (parity) {
    case 'o': return ODDPARITY;
    case 'e': return EVENPARITY;
    case 'm': return MARKPARITY;
    case 's': return SPACEPARITY;
    default: return NOPARITY;
    }
}

} // namespace

bool ApplyTimeouts(HANDLE port, const CheckOptions &options, std::string *done, DWORD *error) {
    COMMTIMEOUTS timeouts = {};
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = LineMillisecondsPerByte(options);
    timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(options.timeoutMs);
    timeouts.WriteTotalTimeoutMultiplier = timeouts.ReadTotalTimeoutMultiplier;
    timeouts.WriteTotalTimeoutConstant = static_cast<DWORD>(options.timeoutMs);
    char text[160];
    snprintf(text, sizeof text, "reads and writes end after %lu ms per byte + %lu ms",
             static_cast<unsigned long>(timeouts.ReadTotalTimeoutMultiplier),
             static_cast<unsigned long>(timeouts.ReadTotalTimeoutConstant));
    *done = text;
    SetLastError(0);
    if (SetCommTimeouts(port, &timeouts)) return true;
    *error = GetLastError();
    return false;
}

bool DropStaleInput(HANDLE port, DWORD *error) {
    SetLastError(0);
    if (PurgeComm(port, PURGE_RXCLEAR | PURGE_RXABORT)) return true;
    *error = GetLastError();
    return false;
}

std::string DescribeLine(HANDLE port) {
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb)) return "the driver cannot say: " + ErrorCodeText(GetLastError());
    static const char *const kStop[] = {"1", "1.5", "2"};
    static const char kParity[] = "noems";
    char text[256];
    snprintf(text, sizeof text, "%lu baud, %u data bits, parity %c, %s stop bits; flow control:%s%s%s",
             static_cast<unsigned long>(dcb.BaudRate), dcb.ByteSize, dcb.Parity < 5 ? kParity[dcb.Parity] : '?',
             dcb.StopBits < 3 ? kStop[dcb.StopBits] : "?",
             dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE ? " RTS/CTS" : "",
             dcb.fOutX || dcb.fInX ? " XON/XOFF" : "",
             !dcb.fOutxCtsFlow && dcb.fRtsControl != RTS_CONTROL_HANDSHAKE && !dcb.fOutX && !dcb.fInX ? " none" : "");
    return text;
}

HANDLE OpenFarEnd(int port, const CheckOptions &options, std::string *problem) {
    char name[32];
    snprintf(name, sizeof name, "\\\\.\\COM%d", port);
    const std::string label = "farPort end COM" + std::to_string(port);
    HANDLE farPort = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
    if (farPort == INVALID_HANDLE_VALUE) {
        *problem = "cannot open the " + label + ": " + ErrorCodeText(GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    DCB dcb = {};
    dcb.DCBlength = sizeof dcb;
    BOOL ok = GetCommState(farPort, &dcb);
    if (ok) {
        // The farPort end is ours alone: the asked-for line, no flow control.
        dcb.BaudRate = static_cast<DWORD>(options.baud);
        dcb.ByteSize = static_cast<BYTE>(options.dataBits);
        dcb.Parity = ParityCode(options.parity);
        dcb.StopBits = options.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT;
        dcb.fBinary = TRUE;
        dcb.fParity = options.parity != 'n';
        dcb.fOutxCtsFlow = FALSE;
        dcb.fOutxDsrFlow = FALSE;
        dcb.fDtrControl = DTR_CONTROL_ENABLE;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        dcb.fDsrSensitivity = FALSE;
        dcb.fOutX = FALSE;
        dcb.fInX = FALSE;
        dcb.fNull = FALSE;
        dcb.fAbortOnError = FALSE;
        ok = SetCommState(farPort, &dcb);
    }
    if (!ok) {
        *problem = "cannot set the line of the " + label + ": " + ErrorCodeText(GetLastError());
        CloseHandle(farPort);
        return INVALID_HANDLE_VALUE;
    }
    std::string done;
    DWORD error = 0;
    if (!ApplyTimeouts(farPort, options, &done, &error) || !DropStaleInput(farPort, &error)) {
        *problem = "cannot prepare the " + label + ": " + ErrorCodeText(error);
        CloseHandle(farPort);
        return INVALID_HANDLE_VALUE;
    }
    return farPort;
}
