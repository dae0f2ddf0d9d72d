// The export table a caller relies on: the name and ordinal of every call,
// written down here independently of the DLL's own .def file.
#ifndef SEVRINPORT_WINE_SUPPORT_EXPORT_TABLE_H
#define SEVRINPORT_WINE_SUPPORT_EXPORT_TABLE_H

#include <windows.h>

struct ExportEntry {
    const char *name;
    WORD ordinal;
};

const ExportEntry kSevrinportExports[8] = {
    {"CloseComm32", 1}, {"GetCommError32", 2}, {"OpenComm32", 3},  {"ReadBuff32", 4},
    {"ReadComm32", 5},  {"SetCommState32", 6}, {"WriteBuff32", 7}, {"WriteComm32", 8},
};

#endif
