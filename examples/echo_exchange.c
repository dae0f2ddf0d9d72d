/*
 * The exchange both examples run, through the table of calls that each
 * fills in its own way (echo_exchange.h).
 */
#include "echo_exchange.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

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

static int SetLine(const SevrinportCalls *calls) {
    CommStateParams state;
    int32_t result;
    state.baudRate = 9600;
    state.parity = 'n'; /* or 0; the library writes back the code 0..4 */
    state.dataBits = 8;
    state.stopBits = 1;
    state.status = 0;
    result = calls->SetCommState32(&state);
    if (result == 0) {
        printf("settings:  failed (result %d)\n", result);
        return 0;
    }
    printf("settings:  %d baud, parity code %d, %d data bits, %d stop bit\n", state.baudRate, state.parity,
           state.dataBits, state.stopBits);
    return 1;
}

static int Send(const SevrinportCalls *calls, int32_t handle, const char *text) {
    CommIoParams io;
    int32_t result;
    calls->WriteBuff32(text); /* stages the text; always returns 0 */
    printf("staged:    \"%s\"\n", text);
    io.handle = handle; /* not read by WriteComm32: it sends to the open port */
    io.reserved1 = 0;
    io.count = (int32_t)strlen(text);
    io.transferred = 0;
    io.error = 0;
    result = calls->WriteComm32(&io);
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
static int Receive(const SevrinportCalls *calls, int32_t handle, char *received, int32_t wanted) {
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
        result = calls->ReadComm32(&io);
        if (result < 0) {
            printf("read:      failed (result %d, error %d)\n", result, io.error);
            break;
        }
        if (result == 0) {
            printf("read:      nothing more before the time-out\n");
            break;
        }
        calls->ReadBuff32(piece); /* not zero-terminated when 3 bytes came */
        printf("read:      %d bytes \"%.*s\"\n", result, (int)result, piece);
        memcpy(received + length, piece, (size_t)result);
        length += result;
    }
    received[length] = '\0';
    printf("received:  \"%s\"\n", received);
    return length == wanted;
}

static int ReportLine(const SevrinportCalls *calls) {
    CommErrorParams line;
    int32_t result;
    line.id = 1; /* only shown in the library's log, should the query fail */
    line.inQueue = 0;
    line.errors = 0;
    line.ok = 0;
    result = calls->GetCommError32(&line);
    if (result == 0) {
        printf("line:      query failed (result %d, error %d)\n", result, line.errors);
        return 0;
    }
    printf("line:      %d bytes waiting, error mask 0x%x\n", line.inQueue, (unsigned)line.errors);
    return 1;
}

static int Close(const SevrinportCalls *calls, int32_t handle) {
    CloseCommParams closing;
    int32_t result;
    closing.handle = handle;
    result = calls->CloseComm32(&closing);
    if (result == 0) {
        printf("close:     failed (result %d)\n", result);
        return 0;
    }
    printf("closed\n");
    return 1;
}

long ParsePortArgument(int argc, char **argv) {
    char *end;
    long port;
    if (argc < 2) return 1;
    port = strtol(argv[1], &end, 10);
    if (*argv[1] == '\0' || *end != '\0' || port < 1 || port > 255) {
        fprintf(stderr, "usage: %s [PORT]   (PORT 1..255, default 1)\n", argv[0]);
        return 0;
    }
    return port;
}

int RunEchoExchange(const SevrinportCalls *calls, long port) {
    OpenCommParams opening;
    char received[sizeof kText];
    int32_t handle;
    int ok;

    opening.portNumber = (int32_t)port;
    opening.reserved1 = 0;
    opening.reserved2 = 0;
    opening.handle = -1;
    received[0] = '\0';
    handle = calls->OpenComm32(&opening);
    if (handle == -1) {
        printf("open:      COM%ld failed (result %d)\n", port, handle);
        return 0;
    }
    printf("open:      COM%ld, handle %d\n", port, handle);

    ok = SetLine(calls) && SetTimeouts(handle) && Send(calls, handle, kText) &&
         Receive(calls, handle, received, (int32_t)strlen(kText));
    ok = ReportLine(calls) && ok;
    ok = Close(calls, handle) && ok;
    return ok && strcmp(received, kText) == 0;
}
