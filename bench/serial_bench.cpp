// The library's cost beside the raw Win32 calls, on one port handle in one
// run. Library and raw calls alternate (library, raw, raw, library, ...)
// and each is timed on its own, so drift and noise fall on both sides
// alike; the medians compare.
//
//   serial_bench [--quick] [--calls N] [--port N] [--far N] [--loopback N]
//                [--echo-port N] [--tsv] [--dll PATH]
//
// The port is opened through OpenComm32; the far end of the cable is
// opened here and drained or fed from a second thread. Then the one-byte
// round trip: on the loopback plug beside WriteFile and ReadFile, and, with
// --echo-port, on a socket:// port to that TCP echo on 127.0.0.1 beside
// raw Winsock's send and recv on the same echo. Last, the open of a
// usb:// port, which lists the present ports, beside the plain open of
// the port it finds, with 2 and with 20 adapters present.
#include "sevrinport.h"

#include "far_end.h"
#include "import_counter.h"
#include "raw_socket.h"
#include "samples.h"
#include "winsupport/dialog_watcher.h"
#include "winsupport/fake_adapters.h"
#include "winsupport/mapped_library.h"
#include "winsupport/serial_line.h"
#include "winsupport/sevrinport_binding.h"
#include "winsupport/wine_ports.h"

#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

namespace {

struct Options {
    int port = kCablePort;
    int farPort = kCableFarPort;
    int loopbackPort = kLoopbackPort;
    int echoPort = 0;                  // none: no network round trip
    int calls = 2000;                  // timed calls a side, per size
    unsigned long streamBytes = 65536; // bytes of one fed stream
    int streams = 32;                  // fed streams a side
    bool tsv = false;
    const char *dll = "Sevrinport.dll";
};

const int kSizes[] = {1, 64, 1024};
const int kCountingCalls = 10;
// The number the network copy's map takes over for its socket:// port.
const int kNetworkPort = kUnmappedPort;

// What every compared call works on: the loaded library, the port it
// opened (and that handle as the raw calls use it), and the records and
// buffers both sides reuse, so that no call times an allocation.
struct Bench {
    SevrinportLibrary library;
    SevrinportCalls calls;
    HANDLE port = INVALID_HANDLE_VALUE;
    int32_t handle = -1;
    double ticksPerMicrosecond = 0;
    bool failed = false;

    char source[SEVRINPORT_BUFFER_SIZE + 1];
    unsigned char rawBuffer[SEVRINPORT_BUFFER_SIZE];
    char destination[4];
    CommIoParams io;
    CommErrorParams errorQuery;

    // The network round trip: a copy of the library in a folder of its own
    // whose map names the echo, and a raw connection to the same echo.
    SevrinportLibrary network;
    SevrinportCalls networkCalls;
    int32_t networkHandle = -1;
    std::string networkFolder;
    RawSocket echo;
};

void Fail(Bench &b, const char *what) {
    fprintf(stderr, "serial_bench: %s\n", what);
    b.failed = true;
}

double NowMicroseconds(const Bench &b) {
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / b.ticksPerMicrosecond;
}

// ---- the calls compared; each returns the bytes moved, or -1 ----

int LibraryWrite(Bench &b, int size) {
    b.calls.WriteBuff32(b.source + SEVRINPORT_BUFFER_SIZE - size);
    b.io.count = size;
    return b.calls.WriteComm32(&b.io);
}

int RawWrite(Bench &b, int size) {
    DWORD n = 0;
    return WriteFile(b.port, b.source + SEVRINPORT_BUFFER_SIZE - size, static_cast<DWORD>(size), &n, NULL)
               ? static_cast<int>(n)
               : -1;
}

int LibraryRead(Bench &b, int size) {
    b.io.handle = b.handle;
    b.io.count = size;
    const int32_t n = b.calls.ReadComm32(&b.io);
    b.calls.ReadBuff32(b.destination);
    return n;
}

int RawRead(Bench &b, int size) {
    DWORD n = 0;
    return ReadFile(b.port, b.rawBuffer, static_cast<DWORD>(size), &n, NULL) ? static_cast<int>(n) : -1;
}

// One byte out and the same byte back, through the library.
int RoundTripThrough(Bench &b, const SevrinportCalls &calls, int32_t handle) {
    const char byte = b.source[SEVRINPORT_BUFFER_SIZE - 1];
    calls.WriteBuff32(b.source + SEVRINPORT_BUFFER_SIZE - 1);
    b.io.count = 1;
    if (calls.WriteComm32(&b.io) != 1) return -1;
    b.io.handle = handle;
    const int32_t n = calls.ReadComm32(&b.io);
    calls.ReadBuff32(b.destination);
    return n == 1 && b.destination[0] == byte ? 1 : -1;
}

int LibraryLoopbackRoundTrip(Bench &b, int) { return RoundTripThrough(b, b.calls, b.handle); }

int RawLoopbackRoundTrip(Bench &b, int) {
    DWORD n = 0;
    if (!WriteFile(b.port, b.source + SEVRINPORT_BUFFER_SIZE - 1, 1, &n, NULL) || n != 1) return -1;
    if (!ReadFile(b.port, b.rawBuffer, 1, &n, NULL) || n != 1) return -1;
    return b.rawBuffer[0] == static_cast<unsigned char>(b.source[SEVRINPORT_BUFFER_SIZE - 1]) ? 1 : -1;
}

int LibrarySocketRoundTrip(Bench &b, int) { return RoundTripThrough(b, b.networkCalls, b.networkHandle); }

int RawSocketRoundTrip(Bench &b, int) { return b.echo.RoundTrip(b.source[SEVRINPORT_BUFFER_SIZE - 1]); }

int LibraryLineStatus(Bench &b, int) { return b.calls.GetCommError32(&b.errorQuery) != 0 ? 0 : -1; }

int RawLineStatus(Bench &b, int) {
    DWORD errors = 0;
    COMSTAT stat;
    return ClearCommError(b.port, &errors, &stat) ? 0 : -1;
}

// ---- timing ----

struct Comparison {
    double library;
    double raw;
};

typedef int (*ComparedCall)(Bench &, int);

// Per-call medians of `calls` calls a side; `expect` is the result every
// call must give (-2: any result but -1).
Comparison Compare(Bench &b, int calls, int size, int expect, ComparedCall library, ComparedCall raw) {
    Samples lib(static_cast<size_t>(calls));
    Samples plain(static_cast<size_t>(calls));
    int wrong = 0;
    for (int i = 0; i < calls; ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool libraryTurn = (i % 2 == 0) == (turn == 0);
            const double t0 = NowMicroseconds(b);
            const int result = libraryTurn ? library(b, size) : raw(b, size);
            const double t1 = NowMicroseconds(b);
            (libraryTurn ? lib : plain).Add(t1 - t0);
            if (expect == -2 ? result == -1 : result != expect) ++wrong;
        }
    }
    if (wrong != 0) Fail(b, "a compared call did not give the expected result");
    return Comparison{lib.Median(), plain.Median()};
}

// One fed stream read to its end in 1024-byte calls; its time in
// microseconds, or a negative value when it broke off.
double ReadStream(Bench &b, bool library, unsigned long total) {
    FarEndFeed(total);
    const double t0 = NowMicroseconds(b);
    unsigned long received = 0;
    int idle = 0;
    while (received < total) {
        const int n = library ? LibraryRead(b, SEVRINPORT_BUFFER_SIZE) : RawRead(b, SEVRINPORT_BUFFER_SIZE);
        if (n < 0) return -1;
        if (n == 0 && ++idle > 25) return -1;
        if (n == 0) continue;
        idle = 0;
        // The first bytes of every piece, as the caller sees them.
        const unsigned char *seen = library ? reinterpret_cast<const unsigned char *>(b.destination) : b.rawBuffer;
        for (int k = 0; k < 3 && k < n; ++k)
            if (seen[k] != StreamByte(received + static_cast<unsigned long>(k))) return -1;
        received += static_cast<unsigned long>(n);
    }
    const double t1 = NowMicroseconds(b);
    if (!FarEndFeedDone(5000)) return -1;
    return t1 - t0;
}

Comparison CompareStreams(Bench &b, int streams, unsigned long total) {
    Samples lib(static_cast<size_t>(streams));
    Samples plain(static_cast<size_t>(streams));
    for (int i = 0; i < streams; ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool libraryTurn = (i % 2 == 0) == (turn == 0);
            const double us = ReadStream(b, libraryTurn, total);
            if (us < 0) {
                Fail(b, "a fed stream broke off or arrived wrong");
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

void CountImportsOfDataCalls(Bench &b, const Options &o) {
    ImportCounterClear();
    for (int i = 0; i < kCountingCalls; ++i) b.calls.WriteBuff32(b.source + SEVRINPORT_BUFFER_SIZE - 64);
    PrintImports(o, "WriteBuff32", kCountingCalls);
    b.io.count = 64;
    for (int i = 0; i < kCountingCalls; ++i) b.calls.WriteComm32(&b.io);
    PrintImports(o, "WriteComm32", kCountingCalls);
    FarEndIdle();
    for (int i = 0; i < kCountingCalls; ++i) {
        b.io.handle = b.handle;
        b.io.count = 64;
        b.calls.ReadComm32(&b.io);
    }
    PrintImports(o, "ReadComm32", kCountingCalls);
    for (int i = 0; i < kCountingCalls; ++i) b.calls.ReadBuff32(b.destination);
    PrintImports(o, "ReadBuff32", kCountingCalls);
    for (int i = 0; i < kCountingCalls; ++i) b.calls.GetCommError32(&b.errorQuery);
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
        } else if (strcmp(a, "--loopback") == 0 && hasValue) {
            o->loopbackPort = atoi(argv[++i]);
        } else if (strcmp(a, "--echo-port") == 0 && hasValue) {
            o->echoPort = atoi(argv[++i]);
        } else if (strcmp(a, "--dll") == 0 && hasValue) {
            o->dll = argv[++i];
        } else {
            fprintf(stderr, "usage: serial_bench [--quick] [--calls N] [--port N] [--far N] [--loopback N]"
                            " [--echo-port N] [--tsv] [--dll PATH]\n");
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

// ---- the run, step by step ----

// The clock, and the bytes the writes send: raw writes send the same bytes
// the library stages, a run of nonzero bytes ending at the buffer's end, so
// any size is a suffix of it.
void PrepareRun(Bench &b) {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    b.ticksPerMicrosecond = static_cast<double>(frequency.QuadPart) / 1e6;
    for (int i = 0; i < SEVRINPORT_BUFFER_SIZE; ++i) b.source[i] = static_cast<char>('A' + i % 26);
    b.source[SEVRINPORT_BUFFER_SIZE] = '\0';
}

// Loads the library with its platform calls counted; false when it cannot
// be loaded at all.
bool LoadCounted(Bench &b, const Options &o, bool *counting) {
    if (!b.library.Load(o.dll)) return Fail(b, b.library.error().c_str()), false;
    b.calls = b.library.calls();
    *counting = ImportCounterInstall(b.library.module());
    if (!*counting) Fail(b, "cannot count the library's platform calls");
    return true;
}

// OpenComm32 and SetCommState32, each with its platform calls, then reads
// that return at once and the far end's thread started.
bool OpenThroughLibrary(Bench &b, const Options &o, HANDLE farEnd) {
    if (!o.tsv) printf("platform calls per call (imports of the library, counted):\n");
    OpenCommParams open = {o.port, 0, 0, 0};
    b.handle = b.calls.OpenComm32(&open);
    PrintImports(o, "OpenComm32", 1);
    b.port = AsHandle(b.handle);
    if (b.handle <= 0 || !ResetLine(b.port)) return Fail(b, "cannot open the port through OpenComm32"), false;
    CommStateParams state = {9600, 0, 8, 1, 0};
    if (b.calls.SetCommState32(&state) == 0) Fail(b, "SetCommState32 failed");
    PrintImports(o, "SetCommState32", 1);
    if (!SetImmediateReads(b.port) || !FarEndStart(farEnd)) return Fail(b, "cannot set time-outs"), false;
    b.io = CommIoParams{b.handle, 0, 0, 0, 0};
    b.errorQuery = CommErrorParams{o.port, 0, 0, 0};
    return true;
}

// The single calls: writes with the far end draining, reads with nothing
// waiting, the line query; each size warmed up before it is timed.
void CompareCallTimes(Bench &b, const Options &o) {
    if (!o.tsv) {
        printf("\nCOM%d, far end COM%d; %d calls a side per size, interleaved; median per call\n", o.port, o.farPort,
               o.calls);
        printf("  %-44s %5s %10s %10s %7s\n", "library / raw", "bytes", "library", "raw", "ratio");
    }
    FarEndDrain();
    for (int size : kSizes) {
        Compare(b, 5, size, size, LibraryWrite, RawWrite);
        PrintComparison(o, "time", "WriteBuff32+WriteComm32 / WriteFile", size,
                        Compare(b, o.calls, size, size, LibraryWrite, RawWrite), "us");
    }
    FarEndIdle();
    PurgeComm(b.port, PURGE_RXCLEAR);
    for (int size : kSizes) {
        Compare(b, 5, size, 0, LibraryRead, RawRead);
        PrintComparison(o, "time", "ReadComm32+ReadBuff32 / ReadFile (nothing waiting)", size,
                        Compare(b, o.calls, size, 0, LibraryRead, RawRead), "us");
    }
    Compare(b, 5, 0, 0, LibraryLineStatus, RawLineStatus);
    PrintComparison(o, "time", "GetCommError32 / ClearCommError", 0,
                    Compare(b, o.calls, 0, 0, LibraryLineStatus, RawLineStatus), "us");
}

void CompareStreamReads(Bench &b, const Options &o) {
    if (!SetWaitingReads(b.port, 200)) Fail(b, "cannot set waiting reads");
    PrintComparison(o, "stream", "fed stream read in 1024-byte calls", SEVRINPORT_BUFFER_SIZE,
                    CompareStreams(b, o.streams, o.streamBytes), "MB/s");
    FarEndIdle();
}

void CloseCounted(Bench &b, const Options &o) {
    if (!o.tsv) printf("\n");
    ImportCounterInstall(b.library.module());
    ImportCounterClear();
    CloseCommParams close = {b.handle};
    if (b.calls.CloseComm32(&close) == 0) Fail(b, "CloseComm32 failed");
    PrintImports(o, "CloseComm32", 1);
    ImportCounterRemove();
}

// The loopback plug, opened through the library once the cable is closed,
// with reads that wait for the byte to come back.
void CompareLoopbackRoundTrips(Bench &b, const Options &o) {
    OpenCommParams open = {o.loopbackPort, 0, 0, 0};
    b.handle = b.calls.OpenComm32(&open);
    b.port = AsHandle(b.handle);
    if (b.handle <= 0 || !ResetLine(b.port) || !SetWaitingReads(b.port, 1000))
        return Fail(b, "cannot open the loopback plug through OpenComm32");
    b.io = CommIoParams{b.handle, 0, 0, 0, 0};
    Compare(b, 5, 1, 1, LibraryLoopbackRoundTrip, RawLoopbackRoundTrip);
    PrintComparison(o, "time", "round trip on the loopback plug / WriteFile+ReadFile", 1,
                    Compare(b, o.calls, 1, 1, LibraryLoopbackRoundTrip, RawLoopbackRoundTrip), "us");
    CloseCommParams close = {b.handle};
    if (b.calls.CloseComm32(&close) == 0) Fail(b, "CloseComm32 of the loopback plug failed");
}

// A socket:// port to the echo through a copy of the library whose map
// names it, and a raw connection to the same echo.
bool OpenNetworkPort(Bench &b, const Options &o) {
    char temp[MAX_PATH] = {0};
    GetTempPathA(MAX_PATH, temp);
    b.networkFolder = std::string(temp) + "sevrinport-bench-" + std::to_string(GetCurrentProcessId());
    if (!CreateDirectoryA(b.networkFolder.c_str(), NULL) && GetLastError() != ERROR_ALREADY_EXISTS)
        return Fail(b, "cannot make a folder for the network copy"), false;
    const std::string settings =
        "[Ports]\r\n" +
        MapLine(kNetworkPort, "socket://127.0.0.1:" + std::to_string(o.echoPort) + "?read_timeout_ms=1000");
    std::string why;
    if (!LoadWithSettings(b.networkFolder, o.dll, settings, &b.network, &why)) return Fail(b, why.c_str()), false;
    b.networkCalls = b.network.calls();
    OpenCommParams open = {kNetworkPort, 0, 0, 0};
    b.networkHandle = b.networkCalls.OpenComm32(&open);
    if (b.networkHandle <= 0) return Fail(b, "cannot open the socket:// port to the echo"), false;
    if (!b.echo.Connect(o.echoPort)) return Fail(b, "cannot connect to the echo"), false;
    return true;
}

void CloseNetworkPort(Bench &b) {
    b.echo.Close();
    if (b.networkHandle > 0) {
        CloseCommParams close = {b.networkHandle};
        if (b.networkCalls.CloseComm32(&close) == 0) Fail(b, "CloseComm32 of the socket:// port failed");
    }
    b.network.Unload();
    if (b.networkFolder.empty()) return;
    DeleteFileA((b.networkFolder + "\\Sevrinport.dll").c_str());
    DeleteFileA((b.networkFolder + "\\Sevrinport.ini").c_str());
    RemoveDirectoryA(b.networkFolder.c_str());
}

void CompareSocketRoundTrips(Bench &b, const Options &o) {
    if (OpenNetworkPort(b, o)) {
        Compare(b, 5, 1, 1, LibrarySocketRoundTrip, RawSocketRoundTrip);
        PrintComparison(o, "time", "round trip on socket:// to an echo / send+recv", 1,
                        Compare(b, o.calls, 1, 1, LibrarySocketRoundTrip, RawSocketRoundTrip), "us");
    }
    CloseNetworkPort(b);
}

// The open and close of a usb:// port through a copy of the library whose
// map names the one adapter on the environment's adapter port, among
// `present` adapters of that model that only the registry holds (Wine's
// SetupAPI lists them), beside CreateFile and CloseHandle of that port.
void CompareAdapterOpens(Bench &b, const Options &o, int present) {
    PluggedAdapters adapters;
    for (int i = 0; i < present; ++i) {
        const bool found = i == 0;
        const FakeAdapter adapter = {"USB\\VID_0403&PID_6001\\BENCH" + std::to_string(i),
                                     found ? kAdapterPort : kUnmappedPort,
                                     "Port_#000" + std::to_string(i % 8) + ".Hub_#00" + std::to_string(i / 8 + 1)};
        if (!adapters.Plug(adapter)) return Fail(b, "cannot plug a fake adapter");
    }
    char temp[MAX_PATH] = {0};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "sevrinport-bench-usb-" + std::to_string(GetCurrentProcessId());
    if (!CreateDirectoryA(folder.c_str(), NULL) && GetLastError() != ERROR_ALREADY_EXISTS)
        return Fail(b, "cannot make a folder for the usb:// copy");
    SevrinportLibrary usb;
    std::string why;
    if (!LoadWithSettings(folder, o.dll, "[Ports]\r\n" + MapLine(kNetworkPort, "usb://0403:6001?serial=BENCH0"), &usb,
                          &why))
        return Fail(b, why.c_str());
    const SevrinportCalls calls = usb.calls();
    const std::string device = PortDeviceName(kAdapterPort);
    const int rounds = o.calls < 200 ? o.calls : 200;
    Samples lib(static_cast<size_t>(rounds));
    Samples plain(static_cast<size_t>(rounds));
    for (int i = 0; i < rounds && !b.failed; ++i) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool libraryTurn = (i % 2 == 0) == (turn == 0);
            const double t0 = NowMicroseconds(b);
            bool opened = false;
            if (libraryTurn) {
                OpenCommParams open = {kNetworkPort, 0, 0, 0};
                CloseCommParams close = {calls.OpenComm32(&open)};
                opened = close.handle > 0 && calls.CloseComm32(&close) != 0;
            } else {
                const HANDLE h =
                    CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_EXISTING, 0, NULL);
                opened = h != INVALID_HANDLE_VALUE && CloseHandle(h) != 0;
            }
            (libraryTurn ? lib : plain).Add(NowMicroseconds(b) - t0);
            if (!opened) Fail(b, libraryTurn ? "the usb:// port did not open" : "the adapter's port did not open");
        }
    }
    const Comparison c = {lib.Median(), plain.Median()};
    PrintComparison(o, "time", "open+close of usb:// among adapters present / CreateFile+CloseHandle", present, c,
                    "us");
    usb.Unload();
    DeleteFileA((folder + "\\Sevrinport.dll").c_str());
    DeleteFileA((folder + "\\Sevrinport.ini").c_str());
    RemoveDirectoryA(folder.c_str());
}

} // namespace

int main(int argc, char **argv) {
    Options o;
    if (!ParseOptions(argc, argv, &o)) return 2;
    setvbuf(stdout, NULL, _IONBF, 0);
    static Bench b; // its buffers stay off the stack
    PrepareRun(b);

    DialogWatcher dialogs;
    dialogs.set_on_show([](const SeenDialog &dialog) {
        fprintf(stderr, "dialog shown: body \"%s\", title \"%s\"\n", dialog.body.c_str(), dialog.title.c_str());
    });
    if (!dialogs.Start()) return Fail(b, "cannot watch for dialogs"), 1;
    bool counting = false;
    if (!LoadCounted(b, o, &counting)) return 1;

    HANDLE farEnd = OpenPortDirectly(o.farPort);
    if (farEnd == INVALID_HANDLE_VALUE || !ResetLine(farEnd)) return Fail(b, "cannot open the far end"), 1;
    if (!OpenThroughLibrary(b, o, farEnd)) return 1;

    FarEndDrain();
    if (counting) CountImportsOfDataCalls(b, o);
    ImportCounterRemove();

    CompareCallTimes(b, o);
    CompareStreamReads(b, o);
    CloseCounted(b, o);
    CompareLoopbackRoundTrips(b, o);
    if (o.echoPort > 0) CompareSocketRoundTrips(b, o);
    for (const int present : {2, 20}) CompareAdapterOpens(b, o, present);

    FarEndStop();
    CloseHandle(farEnd);
    if (!dialogs.seen().empty()) Fail(b, "the library showed dialogs");
    if (!o.tsv) printf("%s\n", b.failed ? "FAILED" : "ok");
    return b.failed ? 1 : 0;
}
