#include "support/port_map.h"

#include <windows.h>

#include "support/cable_control.h"
#include "support/scratch_directory.h"
#include "winsupport/sevrinport_binding.h"

std::string PortsFile(const char *name) {
    std::string directory;
    if (!PortsDirectory(&directory)) return std::string();
    std::string content;
    if (!ReadWholeFile(directory + "\\" + name, &content)) return std::string();
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) content.pop_back();
    return content;
}

std::string MapLine(int port, const std::string &url) { return "COM" + std::to_string(port) + "=" + url + "\r\n"; }

bool LoadWithSettings(const ScratchDirectory &scratch, const std::string &settings, SevrinportLibrary *library,
                      std::string *why) {
    const std::string copy = scratch.path() + "\\Sevrinport.dll";
    if (!CopyFileA(SevrinportBesideProgram().c_str(), copy.c_str(), FALSE)) {
        *why = "cannot copy the DLL to " + copy;
        return false;
    }
    if (!WriteWholeFile(scratch.path() + "\\Sevrinport.ini", settings)) {
        *why = "cannot write Sevrinport.ini in " + scratch.path();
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
