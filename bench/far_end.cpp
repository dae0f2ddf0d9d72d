#include "far_end.h"

#include "winsupport/serial_line.h"

namespace {

enum FarMode { kIdle, kDrain, kFeed };

HANDLE g_far = INVALID_HANDLE_VALUE;
HANDLE g_thread = NULL;
HANDLE g_wake = NULL; // a new mode or feed request
HANDLE g_fed = NULL;  // the requested feed is written
volatile LONG g_mode = kIdle;
volatile LONG g_stop = 0;
volatile LONG g_feedFailed = 0;
unsigned long g_feedBytes = 0;
// A request is pending while these differ; a wake-up alone can be eaten by
// a wait in another mode.
volatile LONG g_feedRequested = 0;
volatile LONG g_feedServed = 0;

void Feed(unsigned long total) {
    unsigned char chunk[1024];
    for (unsigned long sent = 0; sent < total;) {
        const DWORD n = total - sent < sizeof chunk ? total - sent : sizeof chunk;
        for (DWORD i = 0; i < n; ++i) chunk[i] = StreamByte(sent + i);
        if (!SendBytes(g_far, chunk, n)) {
            InterlockedExchange(&g_feedFailed, 1);
            return;
        }
        sent += n;
    }
}

DWORD WINAPI Serve(LPVOID) {
    unsigned char sink[4096];
    while (!g_stop) {
        switch (g_mode) {
        case kDrain: {
            // Returns when bytes arrive or after the short wait.
            DWORD n = 0;
            ReadFile(g_far, sink, sizeof sink, &n, NULL);
            break;
        }
        case kFeed:
            if (g_feedRequested != g_feedServed) {
                const LONG request = g_feedRequested;
                Feed(g_feedBytes);
                InterlockedExchange(&g_feedServed, request);
                SetEvent(g_fed);
            } else {
                WaitForSingleObject(g_wake, 50);
            }
            break;
        default: WaitForSingleObject(g_wake, 50); break;
        }
    }
    return 0;
}

} // namespace

bool FarEndStart(HANDLE farPort) {
    g_far = farPort;
    if (!SetWaitingReads(farPort, 20)) return false;
    g_wake = CreateEventA(NULL, FALSE, FALSE, NULL);
    g_fed = CreateEventA(NULL, FALSE, FALSE, NULL);
    g_thread = CreateThread(NULL, 0, Serve, NULL, 0, NULL);
    return g_thread != NULL;
}

void FarEndIdle() {
    InterlockedExchange(&g_mode, kIdle);
    SetEvent(g_wake);
    Sleep(60); // lets a drain read in progress end
}

void FarEndDrain() {
    InterlockedExchange(&g_mode, kDrain);
    SetEvent(g_wake);
}

void FarEndFeed(unsigned long bytes) {
    g_feedBytes = bytes;
    ResetEvent(g_fed);
    InterlockedExchange(&g_mode, kFeed);
    InterlockedIncrement(&g_feedRequested);
    SetEvent(g_wake);
}

bool FarEndFeedDone(DWORD waitMs) { return WaitForSingleObject(g_fed, waitMs) == WAIT_OBJECT_0 && !g_feedFailed; }

void FarEndStop() {
    InterlockedExchange(&g_stop, 1);
    SetEvent(g_wake);
    if (g_thread != NULL) {
        WaitForSingleObject(g_thread, 5000);
        CloseHandle(g_thread);
    }
    CloseHandle(g_wake);
    CloseHandle(g_fed);
    g_thread = NULL;
}
