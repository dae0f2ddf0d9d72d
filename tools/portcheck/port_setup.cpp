#include "port_setup.h"

#include "pattern.h"
#include "platform_text.h"
#include "port/line_words.h"
#include "port/parity.h"
#include "winsupport/serial_line.h"

#include <stdio.h>

namespace {

DWORD LineMillisecondsPerByte(const CheckOptions &options) {
    const long bits = BitsPerCharacter(options.dataBits, options.parity, options.stopBits);
    return static_cast<DWORD>((bits * 1000 + options.baud - 1) / options.baud);
}

} // namespace

LineSettings AskedLine(const CheckOptions &options) {
    // The library's parity codes are the platform's.
    const int32_t parity = NormaliseParity(static_cast<unsigned char>(options.parity));
    return {static_cast<DWORD>(options.baud), static_cast<BYTE>(options.dataBits), static_cast<BYTE>(parity),
            static_cast<BYTE>(options.stopBits == 2 ? TWOSTOPBITS : ONESTOPBIT)};
}

bool ApplyTimeouts(HANDLE port, const CheckOptions &options, std::string *done, DWORD *error) {
    const DWORD perByteMs = LineMillisecondsPerByte(options);
    const DWORD totalMs = static_cast<DWORD>(options.timeoutMs);
    char text[160];
    snprintf(text, sizeof text, "reads and writes end after %lu ms per byte + %lu ms",
             static_cast<unsigned long>(perByteMs), static_cast<unsigned long>(totalMs));
    *done = text;
    SetLastError(0);
    if (SetPacedTimeouts(port, perByteMs, totalMs)) return true;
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
    const char *stopBits = StopBitsCount(dcb.StopBits);
    char text[256];
    snprintf(text, sizeof text, "%lu baud, %u data bits, parity %c, %s stop bits; flow control:%s%s%s",
             static_cast<unsigned long>(dcb.BaudRate), dcb.ByteSize,
             ParityWord(dcb.Parity) != NULL ? ParityLetter(dcb.Parity) : '?', stopBits != NULL ? stopBits : "?",
             dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE ? " RTS/CTS" : "",
             dcb.fOutX || dcb.fInX ? " XON/XOFF" : "",
             !dcb.fOutxCtsFlow && dcb.fRtsControl != RTS_CONTROL_HANDSHAKE && !dcb.fOutX && !dcb.fInX ? " none" : "");
    return text;
}

HANDLE OpenFarEnd(int port, const CheckOptions &options, std::string *problem) {
    const std::string label = "far end COM" + std::to_string(port);
    HANDLE farEnd = OpenPortDirectly(port);
    if (farEnd == INVALID_HANDLE_VALUE) {
        *problem = "cannot open the " + label + ": " + ErrorCodeText(GetLastError());
        return INVALID_HANDLE_VALUE;
    }
    // The far end is ours alone: the asked-for line, no flow control.
    if (!SetLine(farEnd, AskedLine(options))) {
        *problem = "cannot set the line of the " + label + ": " + ErrorCodeText(GetLastError());
        CloseHandle(farEnd);
        return INVALID_HANDLE_VALUE;
    }
    std::string done;
    DWORD error = 0;
    if (!ApplyTimeouts(farEnd, options, &done, &error) || !DropStaleInput(farEnd, &error)) {
        *problem = "cannot prepare the " + label + ": " + ErrorCodeText(error);
        CloseHandle(farEnd);
        return INVALID_HANDLE_VALUE;
    }
    return farEnd;
}
