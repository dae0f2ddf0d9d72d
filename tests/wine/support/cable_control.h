// Cuts and mends the virtual null-modem cables from inside the test
// program, through the control FIFO that the Wine environment serves
// (wine-env.sh): a cut ends the cable's process, as a peer that goes away
// would, and a mend brings the cable back under the same port numbers.
#ifndef SEVRINPORT_WINE_SUPPORT_CABLE_CONTROL_H
#define SEVRINPORT_WINE_SUPPORT_CABLE_CONTROL_H

#include <string>

// Cables by the names the environment gives them.
const char kCableA[] = "cable-a"; // kCablePort <-> kCableFarPort
const char kCableB[] = "cable-b"; // kWideCablePort <-> kWideCableFarPort

// Whether the environment serves the control FIFO; why not in *reason.
bool CableControlAvailable(std::string *reason);

// Each returns once the environment reports the change done, or false
// after a few seconds without an answer.
bool CutCable(const char *cable);
bool MendCable(const char *cable);

// $WINE_PORTS as a Windows path: the root of the Unix file system is Z:.
bool PortsDirectory(std::string *directory);
// What the environment wrote into $WINE_PORTS/NAME (the port a server
// listens on, say), with no line end after it; empty when there is none.
std::string PortsFile(const char *name);
// Writes "request SERIAL" into the FIFO $WINE_PORTS/fifoName and waits for
// "SERIAL ok" in fifoName.done; false on "SERIAL failed" or no answer.
bool ControlRequest(const char *fifoName, const char *request);

#endif
