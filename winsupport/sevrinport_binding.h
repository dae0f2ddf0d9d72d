// Sevrinport.dll bound the way its callers bind it: LoadLibraryA, then each
// of the eight calls by name, typed over the public header's records. The
// port checker, the Wine tests and the benchmark all reach the DLL here.
#ifndef SEVRINPORT_WINSUPPORT_SEVRINPORT_BINDING_H
#define SEVRINPORT_WINSUPPORT_SEVRINPORT_BINDING_H

#include <windows.h>

#include <stdint.h>

#include <string>

#include "sevrinport.h"

struct SevrinportCalls {
    int32_t(SEVRINPORT_CALL *OpenComm32)(OpenCommParams *);
    int32_t(SEVRINPORT_CALL *CloseComm32)(CloseCommParams *);
    int32_t(SEVRINPORT_CALL *SetCommState32)(CommStateParams *);
    int32_t(SEVRINPORT_CALL *WriteBuff32)(const char *);
    int32_t(SEVRINPORT_CALL *WriteComm32)(CommIoParams *);
    int32_t(SEVRINPORT_CALL *ReadComm32)(CommIoParams *);
    int32_t(SEVRINPORT_CALL *ReadBuff32)(char *);
    int32_t(SEVRINPORT_CALL *GetCommError32)(CommErrorParams *);
};

// The library hands handles around as 32-bit slots. A slot given to the
// platform is the handle sign-extended: on 64-bit Windows -1 must stay
// INVALID_HANDLE_VALUE.
inline HANDLE AsHandle(int32_t slot) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(slot)); }
inline int32_t AsSlot(HANDLE handle) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(handle)); }

// Full path of Sevrinport.dll beside the running program.
std::string SevrinportBesideProgram();

class SevrinportLibrary {
public:
    SevrinportLibrary() : module_(NULL), calls_(), loadError_(0) {}
    ~SevrinportLibrary() { Unload(); }

    // Loads the DLL and resolves the eight calls by name. On failure nothing
    // stays loaded and error() says why.
    bool Load(const std::string &path = SevrinportBesideProgram());
    // Frees it; when nothing else holds it, the next Load starts afresh
    // with a new port context.
    void Unload();

    bool loaded() const { return module_ != NULL; }
    HMODULE module() const { return module_; }
    const SevrinportCalls &calls() const { return calls_; }
    // "cannot load PATH: error N" or "PATH has no export named NAME".
    const std::string &error() const { return error_; }
    // The loader's error code when the load itself failed, else 0.
    DWORD load_error() const { return loadError_; }

    // GetProcAddress by name and by ordinal, for a look at the export table.
    FARPROC ByName(const char *name) const;
    FARPROC ByOrdinal(WORD ordinal) const;

private:
    SevrinportLibrary(const SevrinportLibrary &);
    SevrinportLibrary &operator=(const SevrinportLibrary &);

    HMODULE module_;
    SevrinportCalls calls_;
    DWORD loadError_;
    std::string error_;
};

#endif
