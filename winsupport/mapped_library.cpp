#include "winsupport/mapped_library.h"

#include <windows.h>

#include "winsupport/sevrinport_binding.h"

std::string MapLine(int port, const std::string &url) { return "COM" + std::to_string(port) + "=" + url + "\r\n"; }

bool LoadWithSettings(const std::string &directory, const std::string &dll, const std::string &settings,
                      SevrinportLibrary *library, std::string *why) {
    const std::string copy = directory + "\\Sevrinport.dll";
    if (!CopyFileA(dll.c_str(), copy.c_str(), FALSE)) {
        *why = "cannot copy " + dll + " to " + copy;
        return false;
    }
    if (!WriteWholeFile(directory + "\\Sevrinport.ini", settings)) {
        *why = "cannot write Sevrinport.ini in " + directory;
        return false;
    }
    if (!library->Load(copy)) {
        *why = library->error();
        return false;
    }
    return true;
}

bool WriteWholeFile(const std::string &path, const std::string &content) {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, NULL, CREATE_ALWAYS, 0, NULL);
    if (h == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const BOOL ok = WriteFile(h, content.data(), static_cast<DWORD>(content.size()), &written, NULL);
    CloseHandle(h);
    return ok && written == content.size();
}
