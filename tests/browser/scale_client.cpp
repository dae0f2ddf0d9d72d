// An application that weighs on a scale at COM1 through the library, as a
// plant's program does: open, set the line, then three times "W\r" and
// the weight line read back, a pause between, and close. Run with the
// trace on, it makes the recording the view's scale test draws.
#include "winsupport/sevrinport_binding.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

int main() {
    SevrinportLibrary library;
    if (!library.Load()) {
        fprintf(stderr, "scale_client: %s\n", library.error().c_str());
        return 3;
    }
    const SevrinportCalls &calls = library.calls();
    OpenCommParams open = {1, 0, 0, 0};
    const int32_t handle = calls.OpenComm32(&open);
    if (handle <= 0) {
        fprintf(stderr, "scale_client: COM1 does not open\n");
        return 1;
    }
    CommStateParams line = {9600, 'n', 8, 1, -1};
    calls.SetCommState32(&line);
    const int32_t answer = 17; // "ST,GS,  12.5 kg\r\n"
    int weighed = 0;
    for (int i = 0; i < 3; ++i) {
        if (i > 0) Sleep(200);
        calls.WriteBuff32("W\r");
        CommIoParams request = {handle, 0, 2, 0, 0};
        if (calls.WriteComm32(&request) != 2) break;
        CommIoParams reply = {handle, 0, answer, 0, 0};
        if (calls.ReadComm32(&reply) != answer) break;
        char text[1025] = {0};
        calls.ReadBuff32(text);
        printf("weighed: %s", text);
        ++weighed;
    }
    CommErrorParams errors = {1, 0, 0, 0};
    calls.GetCommError32(&errors);
    CloseCommParams close = {handle};
    calls.CloseComm32(&close);
    return weighed == 3 ? 0 : 1;
}
