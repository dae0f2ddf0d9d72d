#include "library_calls.h"

#include <stdio.h>

template <typename Fn> static bool Find(HMODULE module, const char *name, Fn *fn) {
    *fn = reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    if (*fn == NULL) fprintf(stderr, "export %s not found\n", name);
    return *fn != NULL;
}

bool LoadLibraryCalls(const char *path, LibraryCalls *calls) {
    calls->module = LoadLibraryA(path);
    if (calls->module == NULL) {
        fprintf(stderr, "cannot load %s: error %lu\n", path, GetLastError());
        return false;
    }
    HMODULE m = calls->module;
    bool ok = Find(m, "OpenComm32", &calls->openComm);
    ok = Find(m, "CloseComm32", &calls->closeComm) && ok;
    ok = Find(m, "SetCommState32", &calls->setCommState) && ok;
    ok = Find(m, "WriteBuff32", &calls->writeBuff) && ok;
    ok = Find(m, "WriteComm32", &calls->writeComm) && ok;
    ok = Find(m, "ReadComm32", &calls->readComm) && ok;
    ok = Find(m, "ReadBuff32", &calls->readBuff) && ok;
    ok = Find(m, "GetCommError32", &calls->getCommError) && ok;
    return ok;
}
