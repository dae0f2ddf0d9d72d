#include "winsupport/serial_line.h"

namespace {

bool SetTimeouts(HANDLE handle, DWORD interval, DWORD readPerByte, DWORD readTotal, DWORD writePerByte,
                 DWORD writeTotal) {
    COMMTIMEOUTS timeouts = {interval, readPerByte, readTotal, writePerByte, writeTotal};
    return SetCommTimeouts(handle, &timeouts) != 0;
}

} // namespace

std::string PortDeviceName(int port) { return "\\\\.\\COM" + std::to_string(port); }

HANDLE OpenPortDirectly(int port) {
    return CreateFileA(PortDeviceName(port).c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
}

bool HandleIsOpen(HANDLE handle) {
    DWORD flags = 0;
    return GetHandleInformation(handle, &flags) != 0;
}

bool SetLine(HANDLE handle, const LineSettings &settings) {
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle, &dcb)) return false;
    dcb.BaudRate = settings.baudRate;
    dcb.ByteSize = settings.dataBits;
    dcb.Parity = settings.parity;
    dcb.StopBits = settings.stopBits;
    dcb.fBinary = TRUE;
    dcb.fParity = settings.parity != NOPARITY;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    return SetCommState(handle, &dcb) != 0;
}

bool ResetLine(HANDLE handle) {
    const LineSettings plain = {CBR_9600, 8, NOPARITY, ONESTOPBIT};
    if (!SetLine(handle, plain)) return false;
    if (!SetReadTimeout(handle, kLineReadTimeoutMs)) return false;
    PurgeComm(handle, PURGE_RXCLEAR | PURGE_TXCLEAR | PURGE_RXABORT | PURGE_TXABORT);
    DWORD errors = 0;
    ClearCommError(handle, &errors, NULL);
    return true;
}

bool SetReadTimeout(HANDLE handle, DWORD totalMs) { return SetTimeouts(handle, 0, 0, totalMs, 0, 0); }

bool SetImmediateReads(HANDLE handle) { return SetTimeouts(handle, MAXDWORD, 0, 0, 0, 0); }

bool SetWaitingReads(HANDLE handle, DWORD waitMs) { return SetTimeouts(handle, MAXDWORD, MAXDWORD, waitMs, 0, 0); }

bool SetPacedTimeouts(HANDLE handle, DWORD perByteMs, DWORD totalMs) {
    return SetTimeouts(handle, 0, perByteMs, totalMs, perByteMs, totalMs);
}

bool SendBytes(HANDLE handle, const void *bytes, DWORD count) {
    const char *p = static_cast<const char *>(bytes);
    while (count > 0) {
        DWORD written = 0;
        if (!WriteFile(handle, p, count, &written, NULL) || written == 0) return false;
        p += written;
        count -= written;
    }
    return true;
}

std::string ReceiveBytes(HANDLE handle, DWORD count, DWORD budgetMs) {
    std::string received;
    const DWORD start = GetTickCount();
    while (received.size() < count && GetTickCount() - start < budgetMs) {
        char chunk[4096];
        DWORD want = static_cast<DWORD>(count - received.size());
        if (want > sizeof chunk) want = sizeof chunk;
        DWORD got = 0;
        if (!ReadFile(handle, chunk, want, &got, NULL)) break;
        received.append(chunk, got);
    }
    return received;
}

bool WaitForInputQueue(HANDLE handle, DWORD count, DWORD budgetMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        DWORD errors = 0;
        COMSTAT stat;
        ZeroMemory(&stat, sizeof stat);
        if (ClearCommError(handle, &errors, &stat) && stat.cbInQue >= count) return true;
        if (GetTickCount() - start >= budgetMs) return false;
        Sleep(10);
    }
}
