// The library's cost beside the raw Win32 calls, on one port handle in one
// run. Library and raw calls alternate (library, raw, raw, library, ...)
// and each is timed on its own, so drift and noise fall on both sides
// alike; the medians compare.
//
//   serial_bench [--quick] [--calls N] [--port N] [--far N] [--tsv] [--dll PATH]
//
// The port is opened through OpenComm32; the far end of the cable is
// opened here and drained or fed from a second thread.
#include "sevrinport.h"

#include "far_end.h"
#include "import_counter.h"
#include "samples.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/serial_line.h"
#include "winsupport/sevrinport_binding.h"
#include "winsupport/wine_ports.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

struct Options {
    int port = kCablePort;
    int farPort = kCableFarPort;
    int calls = 2000;                  // timed calls a side, per size
    unsigned long streamBytes = 65536; // bytes of one fed stream
    int streams = 32;                  // fed streams a side
    bool tsv = false;
    const char *dll = "Sevrinport.dll";
};

const int kSizes[] = {1, 64, 1024};
const int kCountingCalls = 10;

SevrinportLibrary g_library;
SevrinportCalls g_calls;
HANDLE g_port = INVALID_HANDLE_VALUE;
int32_t g_handle = -1;
double g_ticksPerMicrosecond = 0;
bool g_failed = false;

char g_source[SEVRINPORT_BUFFER_SIZE + 1];
unsigned char g_rawBuffer[SEVRINPORT_BUFFER_SIZE];
char g_destination[4];
CommIoParams g_io;
CommErrorParams g_errorQuery;

void Fail(const char *what) {
    fprintf(stderr, "serial_bench: %s\n", what);
    g_failed = true;
}

double NowMicroseconds() {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / g_ticksPerMicrosecond;
}

// ---- the calls compared; each returns the bytes moved, or -1 ----

int LibraryWrite(int size) {
    g_calls.WriteBuff32(g_source + SEVRINPORT_BUFFER_SIZE - size);
    g_io.count = size;
    return g_calls.WriteComm32(&g_io);
}

int RawWrite(int size) {
    DWORD n = 0;
    return WriteFile(g_port, g_source + SEVRINPORT_BUFFER_SIZE - size, static_cast<DWORD>(size), &n, NULL)
               ? static_cast<int>(n)
               : -1;
}

int LibraryRead(int size) {
    g_io.handle = g_handle;
    g_io.count = size;
    const int32_t n = g_calls.ReadComm32(&g_io);
    g_calls.ReadBuff32(g_destination);
    return n;
}

int RawRead(int size) {
    DWORD n = 0;
    return ReadFile(g_port, g_rawBuffer, static_cast<DWORD>(size), &n, NULL) ? static_cast<int>(n) : -1;
}

int LibraryLineStatus(int) { return g_calls.GetCommError32(&g_errorQuery) != 0 ? 0 : -1; }

int RawLineStatus(int) {
    DWORD errors = 0;
    COMSTAT stat;
    return ClearCommError(g_port, &errors, &stat) ? 0 : -1;
}

// ---- timing ----

struct Comparison {
    double library;
    double raw;
};

// Per-call medians of `calls` calls a side; `expect` is the result every
// call must give (-2: any result but -1).
Comparison Compare(int calls, int size, int expect, int (*library)(int), int (*raw)(int)) {
    Samples lib(static_cast<size_t>(calls));
    Samples plain(static_cast<size_t>(calls));
    int wrong = 0;
    for (int i = 0; i < calls; ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool libraryTurn = (i % 2 == 0) == (turn == 0);
            const double t0 = NowMicroseconds();
            const int result = libraryTurn ? library(size) : raw(size);
            const double t1 = NowMicroseconds();
            (libraryTurn ? lib : plain).Add(t1 - t0);
            if (expect == -2 ? result == -1 : result != expect) ++wrong;
        }
    }
    if (wrong != 0) Fail("a compared call did not give the expected result");
    return Comparison{lib.Median(), plain.Median()};
}

// One fed stream read to its end in 1024-byte calls; its time in
// microseconds, or a negative value when it broke off.
double ReadStream(bool library, unsigned long total) {
    FarEndFeed(total);
    const double t0 = NowMicroseconds();
    unsigned long received = 0;
    int idle = 0;
    while (received < total) {
        const int n = library ? LibraryRead(SEVRINPORT_BUFFER_SIZE) : RawRead(SEVRINPORT_BUFFER_SIZE);
        if (n < 0) return -1;
        if (n == 0 && ++idle > 25) return -1;
        if (n == 0) continue;
        idle = 0;
        // The first bytes of every piece, as the caller sees them.
        const unsigned char *seen = library ? reinterpret_cast<const unsigned char *>(g_destination) : g_rawBuffer;
        for (int k = 0; k < 3 && k < n; ++k)
            if (seen[k] != StreamByte(received + static_cast<unsigned long>(k))) return -1;
        received += static_cast<unsigned long>(n);
    }
    const double t1 = NowMicroseconds();
    if (!FarEndFeedDone(5000)) return -1;
    return t1 - t0;
}

Comparison CompareStreams(int streams, unsigned long total) {
    Samples lib(static_cast<size_t>(streams));
    Samples plain(static_cast<size_t>(streams));
    for (int i = 0; i < streams; ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool libraryTurn = (i % 2 == 0) == (turn == 0);
            const double us = ReadStream(libraryTurn, total);
            if (us < 0) {
                Fail("a fed stream broke off or arrived wrong");
                return Comparison{0, 0};
            }
            (libraryTurn ? lib : plain).Add(us);
        }
    }
    // Bytes per microsecond is MB/s.
    return Comparison{static_cast<double>(total) / lib.Median(), static_cast<double>(total) / plain.Median()};
}

// ---- platform calls made by each export ----

void PrintImports(const Options &o, const char *exportName, int calls) {
    char line[1024] = "";
    size_t used = 0;
    for (int i = 0; i < ImportCounterSize(); ++i) {
        const ImportCount &c = ImportCounterAt(i);
        if (c.calls == 0) continue;
        int n = _snprintf(line + used, sizeof line - used, "%s%s=%.3g", used ? " " : "", c.name,
                          static_cast<double>(c.calls) / calls);
        if (n < 0) break;
        used += static_cast<size_t>(n);
    }
    if (o.tsv)
        printf("imports\t%s\t%s\n", exportName, line);
    else
        printf("  %-16s %s\n", exportName, line[0] ? line : "(none)");
    ImportCounterClear();
}

void CountImportsOfDataCalls(const Options &o) {
    ImportCounterClear();
    for (int i = 0; i < kCountingCalls; ++i) g_calls.WriteBuff32(g_source + SEVRINPORT_BUFFER_SIZE - 64);
    PrintImports(o, "WriteBuff32", kCountingCalls);
    g_io.count = 64;
    for (int i = 0; i < kCountingCalls; ++i) g_calls.WriteComm32(&g_io);
    PrintImports(o, "WriteComm32", kCountingCalls);
    FarEndIdle();
    for (int i = 0; i < kCountingCalls; ++i) {
        g_io.handle = g_handle;
        g_io.count = 64;
        g_calls.ReadComm32(&g_io);
    }
    PrintImports(o, "ReadComm32", kCountingCalls);
    for (int i = 0; i < kCountingCalls; ++i) g_calls.ReadBuff32(g_destination);
    PrintImports(o, "ReadBuff32", kCountingCalls);
    for (int i = 0; i < kCountingCalls; ++i) g_calls.GetCommError32(&g_errorQuery);
    PrintImports(o, "GetCommError32", kCountingCalls);
}

bool ParseOptions(int argc, char **argv, Options *o) {
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (strcmp(a, "--quick") == 0) {
            o->calls = 50;
            o->streamBytes = 8192;
            o->streams = 2;
        } else if (strcmp(a, "--tsv") == 0) {
            o->tsv = true;
        } else if (strcmp(a, "--calls") == 0 && hasValue) {
            o->calls = atoi(argv[++i]);
        } else if (strcmp(a, "--port") == 0 && hasValue) {
            o->port = atoi(argv[++i]);
        } else if (strcmp(a, "--far") == 0 && hasValue) {
            o->farPort = atoi(argv[++i]);
        } else if (strcmp(a, "--dll") == 0 && hasValue) {
            o->dll = argv[++i];
        } else {
            fprintf(stderr, "usage: serial_bench [--quick] [--calls N] [--port N] [--far N] [--tsv] [--dll PATH]\n");
            return false;
        }
    }
    return o->calls > 0;
}

void PrintComparison(const Options &o, const char *kind, const char *label, int size, const Comparison &c,
                     const char *unit) {
    // For throughput the library's share of the time is raw over library.
    const bool throughput = strcmp(unit, "MB/s") == 0;
    const double ratio = throughput ? c.raw / c.library : c.library / c.raw;
    if (o.tsv)
        printf("%s\t%s\t%d\t%.2f\t%.2f\t%.3f\n", kind, label, size, c.library, c.raw, ratio);
    else
        printf("  %-44s %5d %10.2f %10.2f %7.3f  %s\n", label, size, c.library, c.raw, ratio, unit);
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    if (!ParseOptions(argc, argv, &o)) return 2;
    setvbuf(stdout, NULL, _IONBF, 0);

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    g_ticksPerMicrosecond = static_cast<double>(frequency.QuadPart) / 1e6;
    // Raw writes send the same bytes the library stages: a run of nonzero
    // bytes ending at the buffer's end, so any size is a suffix of it.
    for (int i = 0; i < SEVRINPORT_BUFFER_SIZE; ++i) g_source[i] = static_cast<char>('A' + i % 26);
    g_source[SEVRINPORT_BUFFER_SIZE] = '\0';

    DialogWatcher dialogs;
    dialogs.set_on_show([](const SeenDialog &dialog) {
        fprintf(stderr, "dialog shown: body \"%s\", title \"%s\"\n", dialog.body.c_str(), dialog.title.c_str());
    });
    if (!dialogs.Start()) return Fail("cannot watch for dialogs"), 1;
    if (!g_library.Load(o.dll)) return Fail(g_library.error().c_str()), 1;
    g_calls = g_library.calls();
    const bool counting = ImportCounterInstall(g_library.module());
    if (!counting) Fail("cannot count the library's platform calls");

    HANDLE farEnd = OpenPortDirectly(o.farPort);
    if (farEnd == INVALID_HANDLE_VALUE || !ResetLine(farEnd)) return Fail("cannot open the far end"), 1;

    if (!o.tsv) printf("platform calls per call (imports of the library, counted):\n");
    OpenCommParams open = {o.port, 0, 0, 0};
    g_handle = g_calls.OpenComm32(&open);
    PrintImports(o, "OpenComm32", 1);
    g_port = AsHandle(g_handle);
    if (g_handle <= 0 || !ResetLine(g_port)) return Fail("cannot open the port through OpenComm32"), 1;
    CommStateParams state = {9600, 0, 8, 1, 0};
    if (g_calls.SetCommState32(&state) == 0) Fail("SetCommState32 failed");
    PrintImports(o, "SetCommState32", 1);
    if (!SetImmediateReads(g_port) || !FarEndStart(farEnd)) return Fail("cannot set time-outs"), 1;
    g_io = CommIoParams{g_handle, 0, 0, 0, 0};
    g_errorQuery = CommErrorParams{o.port, 0, 0, 0};

    FarEndDrain();
    if (counting) CountImportsOfDataCalls(o);
    ImportCounterRemove();

    if (!o.tsv) {
        printf("\nCOM%d, far end COM%d; %d calls a side per size, interleaved; median per call\n", o.port, o.farPort,
               o.calls);
        printf("  %-44s %5s %10s %10s %7s\n", "library / raw", "bytes", "library", "raw", "ratio");
    }
    FarEndDrain();
    for (int size : kSizes) {
        Compare(5, size, size, LibraryWrite, RawWrite); // warm-up
        PrintComparison(o, "time", "WriteBuff32+WriteComm32 / WriteFile", size,
                        Compare(o.calls, size, size, LibraryWrite, RawWrite), "us");
    }
    FarEndIdle();
    PurgeComm(g_port, PURGE_RXCLEAR);
    for (int size : kSizes) {
        Compare(5, size, 0, LibraryRead, RawRead);
        PrintComparison(o, "time", "ReadComm32+ReadBuff32 / ReadFile (nothing waiting)", size,
                        Compare(o.calls, size, 0, LibraryRead, RawRead), "us");
    }
    Compare(5, 0, 0, LibraryLineStatus, RawLineStatus);
    PrintComparison(o, "time", "GetCommError32 / ClearCommError", 0,
                    Compare(o.calls, 0, 0, LibraryLineStatus, RawLineStatus), "us");

    if (!SetWaitingReads(g_port, 200)) Fail("cannot set waiting reads");
    PrintComparison(o, "stream", "fed stream read in 1024-byte calls", SEVRINPORT_BUFFER_SIZE,
                    CompareStreams(o.streams, o.streamBytes), "MB/s");
    FarEndIdle();

    if (!o.tsv) printf("\n");
    ImportCounterInstall(g_library.module());
    ImportCounterClear();
    CloseCommParams close = {g_handle};
    if (g_calls.CloseComm32(&close) == 0) Fail("CloseComm32 failed");
    PrintImports(o, "CloseComm32", 1);
    ImportCounterRemove();

    FarEndStop();
    CloseHandle(farEnd);
    if (!dialogs.seen().empty()) Fail("the library showed dialogs");
    if (!o.tsv) printf("%s\n", g_failed ? "FAILED" : "ok");
    return g_failed ? 1 : 0;
}
