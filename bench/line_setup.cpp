#include "line_setup.h"

bool ResetLine(HANDLE port) {
    DCB dcb;
    ZeroMemory(&dcb, sizeof dcb);
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(port, &dcb)) return false;
    dcb.BaudRate = CBR_9600;
    dcb.ByteSize = 8;
    dcb.Parity = NOPARITY;
    dcb.StopBits = ONESTOPBIT;
    dcb.fBinary = TRUE;
    dcb.fParity = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fOutX = FALSE;
    dcb.fInX = FALSE;
    dcb.fNull = FALSE;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = FALSE;
    if (!SetCommState(port, &dcb)) return false;
    PurgeComm(port, PURGE_RXCLEAR | PURGE_TXCLEAR);
    return true;
}

bool SetImmediateReads(HANDLE port) {
    COMMTIMEOUTS t = {MAXDWORD, 0, 0, 0, 0};
    return SetCommTimeouts(port, &t) != 0;
}

bool SetWaitingReads(HANDLE port, DWORD waitMs) {
    COMMTIMEOUTS t = {MAXDWORD, MAXDWORD, waitMs, 0, 0};
    return SetCommTimeouts(port, &t) != 0;
}
