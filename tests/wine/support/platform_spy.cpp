#include "support/platform_spy.h"

#include "winsupport/import_table.h"

static PlatformSpy g_spy;

PlatformSpy &Spy() { return g_spy; }

static HANDLE WINAPI SpyCreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                                    DWORD disposition, DWORD flags, HANDLE templateFile) {
    const std::string opened = name != NULL ? name : "";
    const std::string settings = "\\Sevrinport.ini";
    if (opened.size() >= settings.size() &&
        opened.compare(opened.size() - settings.size(), settings.size(), settings) == 0) {
        ++g_spy.settingsOpens;
        return CreateFileA(name, access, share, security, disposition, flags, templateFile);
    }
    ++g_spy.opens;
    g_spy.calls.push_back("CreateFileA");
    g_spy.openName = name != NULL ? name : "";
    g_spy.openAccess = access;
    g_spy.openShare = share;
    g_spy.openDisposition = disposition;
    g_spy.openFlags = flags;
    g_spy.openSecurity = security != NULL;
    g_spy.openTemplate = templateFile != NULL;
    return CreateFileA(name, access, share, security, disposition, flags, templateFile);
}

static BOOL WINAPI SpyBuildCommDCBA(LPCSTR mode, LPDCB dcb) {
    ++g_spy.parses;
    g_spy.calls.push_back("BuildCommDCBA");
    g_spy.parseMode = mode != NULL ? mode : "";
    BOOL ok = BuildCommDCBA(mode, dcb);
    DWORD error = GetLastError();
    g_spy.parseLastError = error;
    if (dcb != NULL) g_spy.parsed = *dcb;
    SetLastError(error);
    return ok;
}

static BOOL WINAPI SpySetCommState(HANDLE handle, LPDCB dcb) {
    ++g_spy.applies;
    g_spy.calls.push_back("SetCommState");
    g_spy.applyHandle = handle;
    if (dcb != NULL) g_spy.applied = *dcb;
    return SetCommState(handle, dcb);
}

static BOOL WINAPI SpyWriteFile(HANDLE handle, LPCVOID bytes, DWORD count, LPDWORD written, LPOVERLAPPED overlapped) {
    ++g_spy.writes;
    g_spy.calls.push_back("WriteFile");
    g_spy.writeHandle = handle;
    g_spy.writeBytes = bytes;
    g_spy.writeCount = count;
    BOOL ok = WriteFile(handle, bytes, count, written, overlapped);
    DWORD error = GetLastError();
    g_spy.writeLastError = error;
    SetLastError(error);
    return ok;
}

static BOOL WINAPI SpyReadFile(HANDLE handle, LPVOID buffer, DWORD count, LPDWORD received, LPOVERLAPPED overlapped) {
    ++g_spy.reads;
    g_spy.calls.push_back("ReadFile");
    g_spy.readHandle = handle;
    g_spy.readBuffer = buffer;
    g_spy.readCount = count;
    BOOL ok = ReadFile(handle, buffer, count, received, overlapped);
    DWORD error = GetLastError();
    g_spy.readLastError = error;
    SetLastError(error);
    return ok;
}

static BOOL WINAPI SpyClearCommError(HANDLE handle, LPDWORD errors, LPCOMSTAT stat) {
    ++g_spy.lineQueries;
    g_spy.calls.push_back("ClearCommError");
    g_spy.lineQueryHandle = handle;
    BOOL ok = ClearCommError(handle, errors, stat);
    DWORD error = GetLastError();
    g_spy.lineQueryLastError = error;
    SetLastError(error);
    return ok;
}

static BOOL WINAPI SpyCloseHandle(HANDLE handle) {
    ++g_spy.closes;
    g_spy.calls.push_back("CloseHandle");
    g_spy.closeHandle = handle;
    return CloseHandle(handle);
}

bool InstallPlatformSpy(HMODULE module) {
    g_spy = PlatformSpy();
    bool ok = true;
    ok &= PatchImport(module, "CreateFileA", reinterpret_cast<void *>(SpyCreateFileA)) != NULL;
    ok &= PatchImport(module, "BuildCommDCBA", reinterpret_cast<void *>(SpyBuildCommDCBA)) != NULL;
    ok &= PatchImport(module, "SetCommState", reinterpret_cast<void *>(SpySetCommState)) != NULL;
    ok &= PatchImport(module, "WriteFile", reinterpret_cast<void *>(SpyWriteFile)) != NULL;
    ok &= PatchImport(module, "ReadFile", reinterpret_cast<void *>(SpyReadFile)) != NULL;
    ok &= PatchImport(module, "ClearCommError", reinterpret_cast<void *>(SpyClearCommError)) != NULL;
    ok &= PatchImport(module, "CloseHandle", reinterpret_cast<void *>(SpyCloseHandle)) != NULL;
    return ok;
}
