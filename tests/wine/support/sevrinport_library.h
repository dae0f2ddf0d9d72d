// The DLL as a caller reaches it: LoadLibraryA from the program's own
// directory and every call resolved with GetProcAddress.
#ifndef SEVRINPORT_WINE_SUPPORT_SEVRINPORT_LIBRARY_H
#define SEVRINPORT_WINE_SUPPORT_SEVRINPORT_LIBRARY_H

#include <windows.h>

#include <string>

#include "sevrinport.h"

typedef int32_t(__cdecl *OpenComm32Fn)(OpenCommParams *);
typedef int32_t(__cdecl *CloseComm32Fn)(CloseCommParams *);
typedef int32_t(__cdecl *SetCommState32Fn)(CommStateParams *);
typedef int32_t(__cdecl *WriteBuff32Fn)(const char *);
typedef int32_t(__cdecl *WriteComm32Fn)(CommIoParams *);
typedef int32_t(__cdecl *ReadComm32Fn)(CommIoParams *);
typedef int32_t(__cdecl *ReadBuff32Fn)(char *);
typedef int32_t(__cdecl *GetCommError32Fn)(CommErrorParams *);

struct SevrinportCalls {
    OpenComm32Fn OpenComm32;
    CloseComm32Fn CloseComm32;
    SetCommState32Fn SetCommState32;
    WriteBuff32Fn WriteBuff32;
    WriteComm32Fn WriteComm32;
    ReadComm32Fn ReadComm32;
    ReadBuff32Fn ReadBuff32;
    GetCommError32Fn GetCommError32;
};

// The export table a caller relies on: name and ordinal of every call.
struct ExportEntry {
    const char *name;
    WORD ordinal;
};
extern const ExportEntry kSevrinportExports[8];

// Full path of Sevrinport.dll beside the running program.
std::string SevrinportPath();

class SevrinportLibrary {
public:
    SevrinportLibrary() : module_(NULL), calls_() {}
    ~SevrinportLibrary() { Unload(); }

    // Loads the DLL (the one beside the program, or a copy at path) and
    // resolves the eight calls by name; false (with the
    // reason in error()) when the DLL or any call is missing.
    bool Load(const std::string &path = SevrinportPath());
    // Frees it; when nothing else holds it, the next Load starts afresh
    // with a new port context.
    void Unload();

    bool loaded() const { return module_ != NULL; }
    HMODULE module() const { return module_; }
    const SevrinportCalls &calls() const { return calls_; }
    const std::string &error() const { return error_; }

    // GetProcAddress by name and by ordinal, for the export table checks.
    FARPROC ByName(const char *name) const;
    FARPROC ByOrdinal(WORD ordinal) const;

private:
    SevrinportLibrary(const SevrinportLibrary &);
    SevrinportLibrary &operator=(const SevrinportLibrary &);

    HMODULE module_;
    SevrinportCalls calls_;
    std::string error_;
};

#endif
