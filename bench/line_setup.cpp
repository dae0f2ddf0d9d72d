#include "line_setup.h"

bool SetImmediateReads(HANDLE port) {
    COMMTIMEOUTS t = {MAXDWORD, 0, 0, 0, 0};
    return SetCommTimeouts(port, &t) != 0;
}

bool SetWaitingReads(HANDLE port, DWORD waitMs) {
    COMMTIMEOUTS t = {MAXDWORD, MAXDWORD, waitMs, 0, 0};
    return SetCommTimeouts(port, &t) != 0;
}
