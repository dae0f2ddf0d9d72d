#include "support/sevrinport_library.h"

const ExportEntry kSevrinportExports[8] = {
    {"CloseComm32", 1}, {"GetCommError32", 2}, {"OpenComm32", 3},  {"ReadBuff32", 4},
    {"ReadComm32", 5},  {"SetCommState32", 6}, {"WriteBuff32", 7}, {"WriteComm32", 8},
};

std::string SevrinportPath() {
    char path[MAX_PATH] = {0};
    DWORD n = GetModuleFileNameA(NULL, path, MAX_PATH);
    std::string dir(path, n);
    std::string::size_type slash = dir.find_last_of("\\/");
    dir = slash == std::string::npos ? std::string() : dir.substr(0, slash + 1);
    return dir + "Sevrinport.dll";
}

template <typename Fn> static bool Resolve(HMODULE module, const char *name, Fn *fn, std::string *error) {
    *fn = reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    if (*fn == NULL) *error += std::string("missing export ") + name + "; ";
    return *fn != NULL;
}

bool SevrinportLibrary::Load(const std::string &path) {
    Unload();
    error_.clear();
    module_ = LoadLibraryA(path.c_str());
    if (module_ == NULL) {
        error_ = "LoadLibraryA(" + path + ") failed with " + std::to_string(GetLastError());
        return false;
    }
    bool ok = true;
    ok &= Resolve(module_, "OpenComm32", &calls_.OpenComm32, &error_);
    ok &= Resolve(module_, "CloseComm32", &calls_.CloseComm32, &error_);
    ok &= Resolve(module_, "SetCommState32", &calls_.SetCommState32, &error_);
    ok &= Resolve(module_, "WriteBuff32", &calls_.WriteBuff32, &error_);
    ok &= Resolve(module_, "WriteComm32", &calls_.WriteComm32, &error_);
    ok &= Resolve(module_, "ReadComm32", &calls_.ReadComm32, &error_);
    ok &= Resolve(module_, "ReadBuff32", &calls_.ReadBuff32, &error_);
    ok &= Resolve(module_, "GetCommError32", &calls_.GetCommError32, &error_);
    return ok;
}

void SevrinportLibrary::Unload() {
    if (module_ != NULL) FreeLibrary(module_);
    module_ = NULL;
    calls_ = SevrinportCalls();
}

FARPROC SevrinportLibrary::ByName(const char *name) const { return GetProcAddress(module_, name); }

FARPROC SevrinportLibrary::ByOrdinal(WORD ordinal) const {
    return GetProcAddress(module_, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(ordinal)));
}
