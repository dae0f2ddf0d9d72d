#include "winsupport/sevrinport_binding.h"

namespace {

// GetProcAddress knows no signatures; the field's type names the real one.
template <typename Call> bool Resolve(HMODULE module, const char *name, Call *call, const char **missing) {
    *call = reinterpret_cast<Call>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    if (*call == NULL) *missing = name;
    return *call != NULL;
}

} // namespace

std::string SevrinportBesideProgram() {
    char path[MAX_PATH] = {0};
    const DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dir(path, n);
    const std::string::size_type slash = dir.find_last_of("\\/");
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    return dir + "Sevrinport.dll";
}

bool SevrinportLibrary::Load(const std::string &path) {
    Unload();
    module_ = LoadLibraryA(path.c_str());
    if (module_ == NULL) {
        loadError_ = GetLastError();
        error_ = "cannot load " + path + ": error " + std::to_string(loadError_);
        return false;
    }
    const char *missing = NULL;
    const bool bound = Resolve(module_, "OpenComm32", &calls_.OpenComm32, &missing) &&
                       Resolve(module_, "CloseComm32", &calls_.CloseComm32, &missing) &&
                       Resolve(module_, "SetCommState32", &calls_.SetCommState32, &missing) &&
                       Resolve(module_, "WriteBuff32", &calls_.WriteBuff32, &missing) &&
                       Resolve(module_, "WriteComm32", &calls_.WriteComm32, &missing) &&
                       Resolve(module_, "ReadComm32", &calls_.ReadComm32, &missing) &&
                       Resolve(module_, "ReadBuff32", &calls_.ReadBuff32, &missing) &&
                       Resolve(module_, "GetCommError32", &calls_.GetCommError32, &missing);
    if (bound) return true;
    Unload();
    error_ = path + " has no export named " + missing;
    return false;
}

void SevrinportLibrary::Unload() {
    if (module_ != NULL) FreeLibrary(module_);
    module_ = NULL;
    calls_ = SevrinportCalls();
    loadError_ = 0;
    error_.clear();
}

FARPROC SevrinportLibrary::ByName(const char *name) const { return GetProcAddress(module_, name); }

FARPROC SevrinportLibrary::ByOrdinal(WORD ordinal) const {
    return GetProcAddress(module_, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
}
