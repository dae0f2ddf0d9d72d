#include "dll_binding.h"

#include "platform_text.h"

#include <windows.h>

namespace {

// GetProcAddress knows no signatures; the caller names the real one.
template <typename Call> Call As(FARPROC found) { return reinterpret_cast<Call>(reinterpret_cast<void *>(found)); }

} // namespace

bool BindSevrinport(const std::string &path, SevrinportCalls *calls, std::string *problem) {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == NULL) {
        const DWORD code = GetLastError();
        *problem = "cannot load " + path + ": " + ErrorCodeText(code);
        return false;
    }
    struct Wanted {
        const char *name;
        FARPROC *slot;
    };
    FARPROC found[8] = {};
    const Wanted wanted[] = {
        {"OpenComm32", &found[0]},  {"CloseComm32", &found[1]},    {"SetCommState32", &found[2]},
        {"WriteBuff32", &found[3]}, {"WriteComm32", &found[4]},    {"ReadComm32", &found[5]},
        {"ReadBuff32", &found[6]},  {"GetCommError32", &found[7]},
    };
    for (const Wanted &w : wanted) {
        *w.slot = GetProcAddress(module, w.name);
        if (*w.slot == NULL) {
            *problem = path + " has no export named " + w.name;
            FreeLibrary(module);
            return false;
        }
    }
    calls->openComm = As<SlotCall>(found[0]);
    calls->closeComm = As<SlotCall>(found[1]);
    calls->setCommState = As<SlotCall>(found[2]);
    calls->writeBuff = As<BufferCall>(found[3]);
    calls->writeComm = As<SlotCall>(found[4]);
    calls->readComm = As<SlotCall>(found[5]);
    calls->readBuff = As<BufferCall>(found[6]);
    calls->getCommError = As<SlotCall>(found[7]);
    return true;
}
