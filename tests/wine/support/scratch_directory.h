// A fresh, empty current directory for one test, so that the library's
// log file of one test is never seen by another. The previous directory
// comes back and the scratch one is removed with its files at the end.
#ifndef SEVRINPORT_WINE_SUPPORT_SCRATCH_DIRECTORY_H
#define SEVRINPORT_WINE_SUPPORT_SCRATCH_DIRECTORY_H

#include <string>
#include <vector>

class ScratchDirectory {
public:
    ScratchDirectory();
    ~ScratchDirectory();

    // Creates the directory and makes it current.
    bool Enter();
    void Leave();

    const std::string &path() const { return path_; }

    // Names of the files in it.
    std::vector<std::string> Files() const;

private:
    ScratchDirectory(const ScratchDirectory &);
    ScratchDirectory &operator=(const ScratchDirectory &);

    std::string previous_;
    std::string path_;
};

// The whole content of a file, bytes as they are; false if it cannot be read.
bool ReadWholeFile(const std::string &name, std::string *content);
bool FileExists(const std::string &name);

// The library's log in the current directory.
const char kLogFileName[] = "Sevrinport.txt";

#endif
