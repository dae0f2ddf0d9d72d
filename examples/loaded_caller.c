/*
 * loaded_caller: sends a short text through Sevrinport.dll and reads it
 * back, loading the DLL at run time (LoadLibraryA and GetProcAddress, no
 * import library). On a loopback plug, a port whose far end echoes every
 * byte, it exits 0.
 *
 *   loaded_caller [PORT]      PORT is the COM number, 1 when left out
 *
 * A failing call may show a message box of the library's before it returns.
 */
#include <windows.h>

#include <stdio.h>

#include "echo_exchange.h"

/* GetProcAddress hands back a generic function pointer; going through
 * void (*)(void) converts it to the real type without a compiler warning. */
typedef void (*AnyCall)(void);

static AnyCall FindCall(HMODULE dll, const char *name, int *found) {
    AnyCall call = (AnyCall)GetProcAddress(dll, name);
    if (call == NULL) {
        printf("load:      %s not found, error %lu\n", name, (unsigned long)GetLastError());
        *found = 0;
    }
    return call;
}

static int FindCalls(HMODULE dll, SevrinportCalls *calls) {
    int found = 1;
    calls->OpenComm32 = (OpenComm32Call)FindCall(dll, "OpenComm32", &found);
    calls->CloseComm32 = (CloseComm32Call)FindCall(dll, "CloseComm32", &found);
    calls->SetCommState32 = (SetCommState32Call)FindCall(dll, "SetCommState32", &found);
    calls->WriteBuff32 = (WriteBuff32Call)FindCall(dll, "WriteBuff32", &found);
    calls->WriteComm32 = (WriteComm32Call)FindCall(dll, "WriteComm32", &found);
    calls->ReadComm32 = (ReadComm32Call)FindCall(dll, "ReadComm32", &found);
    calls->ReadBuff32 = (ReadBuff32Call)FindCall(dll, "ReadBuff32", &found);
    calls->GetCommError32 = (GetCommError32Call)FindCall(dll, "GetCommError32", &found);
    return found;
}

int main(int argc, char **argv) {
    SevrinportCalls loaded;
    HMODULE dll;
    int ok;
    const long port = ParsePortArgument(argc, argv);
    if (port == 0) return 2;

    /* Beside the program first, as Windows searches for a DLL. */
    dll = LoadLibraryA("Sevrinport.dll");
    if (dll == NULL) {
        printf("load:      Sevrinport.dll not loaded, error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    if (!FindCalls(dll, &loaded)) {
        FreeLibrary(dll);
        return 1;
    }
    printf("load:      Sevrinport.dll, eight calls found\n");

    ok = RunEchoExchange(&loaded, port);
    /* Unloading does not close a port; the exchange closed it first. */
    FreeLibrary(dll);
    printf("%s\n", ok ? "echo OK" : "echo FAILED");
    return ok ? 0 : 1;
}
