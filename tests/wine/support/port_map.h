// Network ports for a test: a copy of the DLL in the test's scratch folder
// with a Sevrinport.ini beside it that maps COM numbers to the servers the
// environment runs (network-env.sh). The DLL beside the program, which the
// other tests load, never has a settings file.
#ifndef SEVRINPORT_WINE_SUPPORT_PORT_MAP_H
#define SEVRINPORT_WINE_SUPPORT_PORT_MAP_H

#include <string>

class ScratchDirectory;
class SevrinportLibrary;

// What the environment wrote into $WINE_PORTS/NAME (the port a server
// listens on, say), with no line end after it; empty when there is none.
std::string PortsFile(const char *name);

// "COMn=URL\r\n", the line of the map for one number.
std::string MapLine(int port, const std::string &url);

// Writes settings (the whole file, "[Ports]" included) beside a copy of
// the DLL in scratch, and loads that copy; false with *why on failure.
bool LoadWithSettings(const ScratchDirectory &scratch, const std::string &settings, SevrinportLibrary *library,
                      std::string *why);

bool WriteWholeFile(const std::string &path, const std::string &content);

#endif
