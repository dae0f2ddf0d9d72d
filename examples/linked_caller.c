/*
 * linked_caller: sends a short text through Sevrinport.dll and reads it
 * back, calling the exports as ordinary functions: the program is linked
 * against the import library, and Windows loads the DLL with the program.
 * On a loopback plug, a port whose far end echoes every byte, it exits 0.
 *
 *   linked_caller [PORT]      PORT is the COM number, 1 when left out
 *
 * A failing call may show a message box of the library's before it returns.
 */
#include <stdio.h>

#include "echo_exchange.h"
#include "sevrinport.h"

int main(int argc, char **argv) {
    /* The imported functions themselves; the import library resolves them. */
    const SevrinportCalls linked = {OpenComm32,  CloseComm32, SetCommState32, WriteBuff32,
                                    WriteComm32, ReadComm32,  ReadBuff32,     GetCommError32};
    const long port = ParsePortArgument(argc, argv);
    int ok;
    if (port == 0) return 2;

    ok = RunEchoExchange(&linked, port);
    printf("%s\n", ok ? "echo OK" : "echo FAILED");
    return ok ? 0 : 1;
}
