#include "support/scratch_directory.h"

#include <windows.h>

#include <stdio.h>

ScratchDirectory::ScratchDirectory() {}

ScratchDirectory::~ScratchDirectory() { Leave(); }

bool ScratchDirectory::Enter() {
    char buffer[MAX_PATH] = {0};
    GetCurrentDirectoryA(MAX_PATH, buffer);
    previous_ = buffer;

    static unsigned counter = 0;
    char temp[MAX_PATH] = {0};
    GetTempPathA(MAX_PATH, temp);
    char name[MAX_PATH];
    snprintf(name, sizeof name, "%ssevrinport-%lu-%u", temp, GetCurrentProcessId(), ++counter);
    if (!CreateDirectoryA(name, NULL) && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    path_ = name;
    return SetCurrentDirectoryA(path_.c_str()) != 0;
}

void ScratchDirectory::Leave() {
    if (path_.empty()) return;
    SetCurrentDirectoryA(previous_.c_str());
    std::vector<std::string> files = Files();
    for (size_t i = 0; i < files.size(); ++i) {
        std::string file = path_ + "\\" + files[i];
        SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileA(file.c_str());
    }
    RemoveDirectoryA(path_.c_str());
    path_.clear();
}

std::vector<std::string> ScratchDirectory::Files() const {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((path_ + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        std::string name = found.cFileName;
        if (name != "." && name != "..") names.push_back(name);
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return names;
}

bool ReadWholeFile(const std::string &name, std::string *content) {
    content->clear();
    FILE *file = fopen(name.c_str(), "rb");
    if (file == NULL) return false;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) content->append(chunk, n);
    fclose(file);
    return true;
}

bool FileExists(const std::string &name) { return GetFileAttributesA(name.c_str()) != INVALID_FILE_ATTRIBUTES; }
