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
#include <stdlib.h>
#include <string.h>

/* For the records only: every call goes through the pointers below. */
#include "sevrinport.h"

/* The exports are caller-cleans (__cdecl), not WINAPI (__stdcall): on 32-bit
 * Windows a pointer of the wrong convention corrupts the stack. */
typedef int32_t(__cdecl *OpenComm32Call)(OpenCommParams *params);
typedef int32_t(__cdecl *CloseComm32Call)(CloseCommParams *params);
typedef int32_t(__cdecl *SetCommState32Call)(CommStateParams *params);
typedef int32_t(__cdecl *WriteBuff32Call)(const char *source);
typedef int32_t(__cdecl *WriteComm32Call)(CommIoParams *params);
typedef int32_t(__cdecl *ReadComm32Call)(CommIoParams *params);
typedef int32_t(__cdecl *ReadBuff32Call)(char *destination);
typedef int32_t(__cdecl *GetCommError32Call)(CommErrorParams *params);

typedef struct SevrinportCalls {
    OpenComm32Call OpenComm32;
    CloseComm32Call CloseComm32;
    SetCommState32Call SetCommState32;
    WriteBuff32Call WriteBuff32;
    WriteComm32Call WriteComm32;
    ReadComm32Call ReadComm32;
    ReadBuff32Call ReadBuff32;
    GetCommError32Call GetCommError32;
} SevrinportCalls;

static SevrinportCalls sevrinport;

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

static int FindCalls(HMODULE dll) {
    int found = 1;
    sevrinport.OpenComm32 = (OpenComm32Call)FindCall(dll, "OpenComm32", &found);
    sevrinport.CloseComm32 = (CloseComm32Call)FindCall(dll, "CloseComm32", &found);
    sevrinport.SetCommState32 = (SetCommState32Call)FindCall(dll, "SetCommState32", &found);
    sevrinport.WriteBuff32 = (WriteBuff32Call)FindCall(dll, "WriteBuff32", &found);
    sevrinport.WriteComm32 = (WriteComm32Call)FindCall(dll, "WriteComm32", &found);
    sevrinport.ReadComm32 = (ReadComm32Call)FindCall(dll, "ReadComm32", &found);
    sevrinport.ReadBuff32 = (ReadBuff32Call)FindCall(dll, "ReadBuff32", &found);
    sevrinport.GetCommError32 = (GetCommError32Call)FindCall(dll, "GetCommError32", &found);
    return found;
}

static const char kText[] = "Hello, Sevrinport!";

/* The library sets no time-outs, and with the driver's default a read waits
 * until every byte asked for has come. Set them on the handle itself. */
static int SetTimeouts(int32_t handle) {
    COMMTIMEOUTS timeouts;
    memset(&timeouts, 0, sizeof timeouts);
    timeouts.ReadIntervalTimeout = 0;
    timeouts.ReadTotalTimeoutMultiplier = 10; /* ms per byte asked for */
    timeouts.ReadTotalTimeoutConstant = 1000; /* ms on top */
    timeouts.WriteTotalTimeoutMultiplier = 10;
    timeouts.WriteTotalTimeoutConstant = 1000;
    if (!SetCommTimeouts(LongToHandle(handle), &timeouts)) {
        printf("time-outs: failed, error %lu\n", (unsigned long)GetLastError());
        return 0;
    }
    printf("time-outs: a read ends after %lu ms + %lu ms per byte\n", (unsigned long)timeouts.ReadTotalTimeoutConstant,
           (unsigned long)timeouts.ReadTotalTimeoutMultiplier);
    return 1;
}

static int SetLine(void) {
    CommStateParams state;
    int32_t result;
    state.baudRate = 9600;
    state.parity = 'n'; /* or 0; the library writes back the code 0..4 */
    state.dataBits = 8;
    state.stopBits = 1;
    state.status = 0;
    result = sevrinport.SetCommState32(&state);
    if (result == 0) {
        printf("settings:  failed (result %d)\n", result);
        return 0;
    }
    printf("settings:  %d baud, parity code %d, %d data bits, %d stop bit\n", state.baudRate, state.parity,
           state.dataBits, state.stopBits);
    return 1;
}

static int Send(int32_t handle, const char *text) {
    CommIoParams io;
    int32_t result;
    sevrinport.WriteBuff32(text); /* stages the text; always returns 0 */
    printf("staged:    \"%s\"\n", text);
    io.handle = handle; /* not read by WriteComm32: it sends to the open port */
    io.reserved1 = 0;
    io.count = (int32_t)strlen(text);
    io.transferred = 0;
    io.error = 0;
    result = sevrinport.WriteComm32(&io);
    if (result < 0) {
        printf("send:      failed (result %d, error %d)\n", result, io.error);
        return 0;
    }
    printf("sent:      %d of %d bytes\n", result, io.count);
    return result == io.count;
}

/* Reads `wanted` bytes into `received` (zero-terminated, room for wanted + 1)
 * in pieces of at most 3, the most that ReadBuff32 hands out at a time. A
 * read that times out with nothing ends it early. */
static int Receive(int32_t handle, char *received, int32_t wanted) {
    int32_t length = 0;
    while (length < wanted) {
        CommIoParams io;
        char piece[SEVRINPORT_READBUFF_SIZE];
        int32_t result;
        io.handle = handle; /* ReadComm32 reads from this handle */
        io.reserved1 = 0;
        io.count = wanted - length < SEVRINPORT_READBUFF_SIZE ? wanted - length : SEVRINPORT_READBUFF_SIZE;
        io.transferred = 0;
        io.error = 0;
        result = sevrinport.ReadComm32(&io);
        if (result < 0) {
            printf("read:      failed (result %d, error %d)\n", result, io.error);
            break;
        }
        if (result == 0) {
            printf("read:      nothing more before the time-out\n");
            break;
        }
        sevrinport.ReadBuff32(piece); /* not zero-terminated when 3 bytes came */
        printf("read:      %d bytes \"%.*s\"\n", result, (int)result, piece);
        memcpy(received + length, piece, (size_t)result);
        length += result;
    }
    received[length] = '\0';
    printf("received:  \"%s\"\n", received);
    return length == wanted;
}

static int ReportLine(void) {
    CommErrorParams line;
    int32_t result;
    line.id = 1; /* only shown in the library's log, should the query fail */
    line.inQueue = 0;
    line.errors = 0;
    line.ok = 0;
    result = sevrinport.GetCommError32(&line);
    if (result == 0) {
        printf("line:      query failed (result %d, error %d)\n", result, line.errors);
        return 0;
    }
    printf("line:      %d bytes waiting, error mask 0x%x\n", line.inQueue, (unsigned)line.errors);
    return 1;
}

static int Close(int32_t handle) {
    CloseCommParams closing;
    int32_t result;
    closing.handle = handle;
    result = sevrinport.CloseComm32(&closing);
    if (result == 0) {
        printf("close:     failed (result %d)\n", result);
        return 0;
    }
    printf("closed\n");
    return 1;
}

int main(int argc, char **argv) {
    OpenCommParams opening;
    char received[sizeof kText];
    int32_t handle;
    HMODULE dll;
    int ok;
    long port = 1;
    if (argc > 1) {
        char *end;
        port = strtol(argv[1], &end, 10);
        if (*argv[1] == '\0' || *end != '\0' || port < 1 || port > 255) {
            fprintf(stderr, "usage: %s [PORT]   (PORT 1..255, default 1)\n", argv[0]);
            return 2;
        }
    }

    /* Beside the program first, as Windows searches for a DLL. */
    dll = LoadLibraryA("Sevrinport.dll");
    if (dll == NULL) {
        printf("load:      Sevrinport.dll not loaded, error %lu\n", (unsigned long)GetLastError());
        return 1;
    }
    if (!FindCalls(dll)) {
        FreeLibrary(dll);
        return 1;
    }
    printf("load:      Sevrinport.dll, eight calls found\n");

    opening.portNumber = (int32_t)port;
    opening.reserved1 = 0;
    opening.reserved2 = 0;
    opening.handle = -1;
    received[0] = '\0';
    handle = sevrinport.OpenComm32(&opening);
    if (handle == -1) {
        printf("open:      COM%ld failed (result %d)\n", port, handle);
        FreeLibrary(dll);
        return 1;
    }
    printf("open:      COM%ld, handle %d\n", port, handle);

    ok = SetLine() && SetTimeouts(handle) && Send(handle, kText) && Receive(handle, received, (int32_t)strlen(kText));
    ok = ReportLine() && ok;
    ok = Close(handle) && ok;
    /* Unloading does not close a port: close it first, as above. */
    FreeLibrary(dll);
    ok = ok && strcmp(received, kText) == 0;
    printf("%s\n", ok ? "echo OK" : "echo FAILED");
    return ok ? 0 : 1;
}
