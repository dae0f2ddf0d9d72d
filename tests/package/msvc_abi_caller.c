/*
 * msvc_abi_caller: the loopback exchange of the examples, built for the
 * MSVC ABI (clang --target=*-pc-windows-msvc, lld-link) against
 * lib/Sevrinport.lib, with no Microsoft SDK: no C runtime, only kernel32
 * (from MinGW's import library) and the DLL. It prints the examples' lines,
 * so the package test reads its output the same way.
 *
 * The COM number comes in at build time (-DLOOPBACK_PORT=n), from the one
 * place the test script names it.
 */
#include "sevrinport.h"

#ifndef LOOPBACK_PORT
#error "build with -DLOOPBACK_PORT=<COM number of the loopback plug>"
#endif

/* The few kernel32 calls this needs, declared here for want of an SDK. */
typedef unsigned long Dword;
typedef void *Handle;
typedef struct CommTimeouts {
    Dword readInterval, readTotalMultiplier, readTotalConstant, writeTotalMultiplier, writeTotalConstant;
} CommTimeouts;
__declspec(dllimport) Handle __stdcall GetStdHandle(Dword which);
__declspec(dllimport) int __stdcall WriteFile(Handle file, const void *bytes, Dword count, Dword *written,
                                              void *overlapped);
__declspec(dllimport) int __stdcall SetCommTimeouts(Handle port, CommTimeouts *timeouts);
__declspec(dllimport) __declspec(noreturn) void __stdcall ExitProcess(unsigned code);
#define STD_OUTPUT (-11)

static const char kText[] = "Hello, Sevrinport!";
enum { kTextLength = sizeof kText - 1 };

/* One output line, built from pieces: no printf without a C runtime. */
static char line[128];
static int used;

static void Put(const char *text) {
    while (*text != '\0' && used < (int)sizeof line - 2) line[used++] = *text++;
}

static void PutNumber(long value) {
    char digits[12];
    int count = 0;
    unsigned long rest = value < 0 ? 0UL - (unsigned long)value : (unsigned long)value;
    if (value < 0) Put("-");
    do {
        digits[count++] = (char)('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    while (count > 0 && used < (int)sizeof line - 2) line[used++] = digits[--count];
}

static void PutBytes(const char *bytes, int count) {
    int i;
    for (i = 0; i < count && used < (int)sizeof line - 2; ++i) line[used++] = bytes[i];
}

static void EndLine(void) {
    Dword written;
    line[used++] = '\n';
    WriteFile(GetStdHandle((Dword)STD_OUTPUT), line, (Dword)used, &written, 0);
    used = 0;
}

static int Exchange(int32_t handle) {
    CommStateParams state;
    CommTimeouts timeouts;
    CommIoParams io;
    char received[sizeof kText];
    int length = 0;

    state.baudRate = 9600;
    state.parity = 'n';
    state.dataBits = 8;
    state.stopBits = 1;
    state.status = 0;
    if (SetCommState32(&state) == 0) return 0;
    /* The library sets no time-outs; a read without them may never end. The
     * slot holds the handle as 32 bits; widening it sign-extends, as
     * LongToHandle does. */
    timeouts.readInterval = 0;
    timeouts.readTotalMultiplier = 10;
    timeouts.readTotalConstant = 1000;
    timeouts.writeTotalMultiplier = 10;
    timeouts.writeTotalConstant = 1000;
    if (!SetCommTimeouts((Handle)(intptr_t)handle, &timeouts)) return 0;

    WriteBuff32(kText);
    io.handle = handle;
    io.reserved1 = 0;
    io.count = kTextLength;
    io.transferred = 0;
    io.error = 0;
    Put("sent:      ");
    PutNumber(WriteComm32(&io));
    Put(" of ");
    PutNumber(io.count);
    Put(" bytes");
    EndLine();

    while (length < kTextLength) {
        char piece[SEVRINPORT_READBUFF_SIZE];
        int32_t result;
        io.count = kTextLength - length < SEVRINPORT_READBUFF_SIZE ? kTextLength - length : SEVRINPORT_READBUFF_SIZE;
        result = ReadComm32(&io);
        if (result <= 0) break;
        ReadBuff32(piece);
        Put("read:      ");
        PutNumber(result);
        Put(" bytes \"");
        PutBytes(piece, result);
        Put("\"");
        EndLine();
        {
            int i;
            for (i = 0; i < result; ++i) received[length + i] = piece[i];
        }
        length += result;
    }
    received[length] = '\0';
    Put("received:  \"");
    Put(received);
    Put("\"");
    EndLine();
    {
        int i;
        for (i = 0; i <= kTextLength; ++i)
            if (received[i] != kText[i]) return 0;
    }
    return 1;
}

/* The entry point: there is no C runtime to call main. */
void CallerMain(void) {
    OpenCommParams opening;
    CommErrorParams status;
    CloseCommParams closing;
    int32_t handle;
    int ok;

    opening.portNumber = LOOPBACK_PORT;
    opening.reserved1 = 0;
    opening.reserved2 = 0;
    opening.handle = -1;
    handle = OpenComm32(&opening);
    Put("open:      COM");
    PutNumber(LOOPBACK_PORT);
    Put(", handle ");
    PutNumber(handle);
    EndLine();
    if (handle == -1) ExitProcess(1);

    ok = Exchange(handle);
    status.id = 1;
    status.inQueue = -1;
    status.errors = -1;
    status.ok = 0;
    ok = GetCommError32(&status) != 0 && ok;
    Put("line:      ");
    PutNumber(status.inQueue);
    Put(" bytes waiting");
    EndLine();
    closing.handle = handle;
    if (CloseComm32(&closing) != 0) {
        Put("closed");
        EndLine();
    } else {
        ok = 0;
    }
    Put(ok ? "echo OK" : "echo FAILED");
    EndLine();
    ExitProcess(ok ? 0 : 1);
}
