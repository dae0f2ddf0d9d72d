// The DLL with a port map: a copy of it in a folder of the caller's with a
// Sevrinport.ini beside it that maps COM numbers to network ports. The DLL
// beside the program, which everything else loads, never has a settings
// file, and a copy elsewhere is a module of its own, with its own port.
#ifndef SEVRINPORT_WINSUPPORT_MAPPED_LIBRARY_H
#define SEVRINPORT_WINSUPPORT_MAPPED_LIBRARY_H

#include <string>

class SevrinportLibrary;

// "COMn=URL\r\n", the map's line for one number.
std::string MapLine(int port, const std::string &url);

// Writes settings (the whole file, "[Ports]" included) beside a copy of
// the DLL at dll in directory, and loads that copy; false with *why.
bool LoadWithSettings(const std::string &directory, const std::string &dll, const std::string &settings,
                      SevrinportLibrary *library, std::string *why);

bool WriteWholeFile(const std::string &path, const std::string &content);

#endif
