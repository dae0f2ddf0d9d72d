// Runs one export many times against the device test double, so that an
// outside counter (callgrind) can take the cost of a call as the difference
// between a run of 0 and a run of N calls. The setup is the same whatever N
// is. The driver also counts heap allocations over the calls themselves,
// with the trace off and, in the cases marked traced, on.
//
//   sevrinport_cost list             the case names, one a line
//   sevrinport_cost run CASE N       N calls of CASE; fails if any allocated
//   sevrinport_cost check [N]        every case N times (default 10000)
#include "sevrinport.h"
#include "local/local_device_fake.h"
#include "diag/error_dialog_fake.h"
#include "frame/port_context.h"
#include "trace/trace.h"
#include "trace/trace_process_fake.h"

#include "allocation_counter.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const uint32_t kStreamBytes = 4096;
char g_source[SEVRINPORT_BUFFER_SIZE + 1];
char g_destination[8];
CommIoParams g_io;
CommErrorParams g_errorQuery;
CommStateParams g_state;
OpenCommParams g_open;
CloseCommParams g_close;

// A port opened through the library, 9600 8N1, with a stream of nonzero
// bytes waiting that every read may take from the start again.
void OpenFreshPort() {
    ResetPortContext();
    FakeDeviceReset();
    DialogRecorderReset();
    unsigned char stream[kStreamBytes];
    for (uint32_t i = 0; i < kStreamBytes; ++i) stream[i] = static_cast<unsigned char>(1 + i % 255);
    FakeDeviceFeed(stream, kStreamBytes);
    OpenCommParams open = {1, 0, 0, 0};
    OpenComm32(&open);
}

void StageSource(int size) {
    memset(g_source, 'a', static_cast<size_t>(size));
    g_source[size] = '\0';
}

void SetUpWrite(int size) {
    OpenFreshPort();
    StageSource(size);
    WriteBuff32(g_source);
    g_io = CommIoParams{g_portContext.handle, 0, size, 0, 0};
}

void SetUpRead(int size) {
    OpenFreshPort();
    g_io = CommIoParams{g_portContext.handle, 0, size, 0, 0};
}

void CallOpen(int) {
    g_open = OpenCommParams{1, 0, 0, 0};
    OpenComm32(&g_open);
    // Keeps the next open from closing this port first.
    g_portContext.handle = kNoDevice;
}

void CallClose(int) {
    g_close.handle = 100;
    CloseComm32(&g_close);
}

void CallSetCommState(int) {
    g_state = CommStateParams{9600, 0, 8, 1, 0};
    SetCommState32(&g_state);
}

void CallWriteBuff(int) { WriteBuff32(g_source); }

void CallWriteComm(int) { WriteComm32(&g_io); }

void CallReadComm(int) {
    g_fakeDevice.incomingPos = 0;
    ReadComm32(&g_io);
}

void CallReadBuff(int) { ReadBuff32(g_destination); }

void CallGetCommError(int) {
    g_errorQuery.id = 1;
    GetCommError32(&g_errorQuery);
}

void SetUpPort(int) { OpenFreshPort(); }

void SetUpWriteBuff(int size) {
    OpenFreshPort();
    StageSource(size);
}

void SetUpReadBuff(int) {
    SetUpRead(3);
    ReadComm32(&g_io);
}

struct CostCase {
    const char *name;
    int size;
    void (*setUp)(int size);
    void (*call)(int size);
    bool traced; // with the trace on, to a file that keeps nothing
};

const CostCase kCases[] = {
    {"OpenComm32", 0, SetUpPort, CallOpen, false},
    {"CloseComm32", 0, SetUpPort, CallClose, false},
    {"SetCommState32", 0, SetUpPort, CallSetCommState, false},
    {"WriteBuff32/1", 1, SetUpWriteBuff, CallWriteBuff, false},
    {"WriteBuff32/64", 64, SetUpWriteBuff, CallWriteBuff, false},
    {"WriteBuff32/1024", 1024, SetUpWriteBuff, CallWriteBuff, false},
    {"WriteComm32/1", 1, SetUpWrite, CallWriteComm, false},
    {"WriteComm32/64", 64, SetUpWrite, CallWriteComm, false},
    {"WriteComm32/1024", 1024, SetUpWrite, CallWriteComm, false},
    {"ReadComm32/1", 1, SetUpRead, CallReadComm, false},
    {"ReadComm32/64", 64, SetUpRead, CallReadComm, false},
    {"ReadComm32/1024", 1024, SetUpRead, CallReadComm, false},
    {"ReadBuff32", 3, SetUpReadBuff, CallReadBuff, false},
    {"GetCommError32", 0, SetUpPort, CallGetCommError, false},
    {"OpenComm32/traced", 0, SetUpPort, CallOpen, true},
    {"CloseComm32/traced", 0, SetUpPort, CallClose, true},
    {"SetCommState32/traced", 0, SetUpPort, CallSetCommState, true},
    {"WriteBuff32/1024/traced", 1024, SetUpWriteBuff, CallWriteBuff, true},
    {"WriteComm32/1024/traced", 1024, SetUpWrite, CallWriteComm, true},
    {"ReadComm32/1024/traced", 1024, SetUpRead, CallReadComm, true},
    {"ReadBuff32/traced", 3, SetUpReadBuff, CallReadBuff, true},
    {"GetCommError32/traced", 0, SetUpPort, CallGetCommError, true},
};
const int kCaseCount = static_cast<int>(sizeof kCases / sizeof kCases[0]);

const CostCase *FindCase(const char *name) {
    for (int i = 0; i < kCaseCount; ++i)
        if (strcmp(kCases[i].name, name) == 0) return &kCases[i];
    return NULL;
}

bool g_tracedAsAsked = false;

// Runs the case and returns the allocations made by the calls alone.
uint64_t Run(const CostCase &c, long calls) {
    c.setUp(c.size);
    if (c.traced) {
        FakeProcessReset();
        FakeEnvironmentSet("SEVRINPORT_TRACE", "/dev/null");
        TraceStart();
    }
    const uint64_t before = AllocationCount();
    for (long i = 0; i < calls; ++i) c.call(c.size);
    const uint64_t allocations = AllocationCount() - before;
    g_tracedAsAsked = g_traceOn == c.traced;
    TraceStop();
    return allocations;
}

// A counter that misses allocations would pass every case: prove it sees one.
bool CounterSeesAllocations() {
    void *(*volatile allocate)(size_t) = malloc;
    const uint64_t before = AllocationCount();
    void *block = allocate(16);
    free(block);
    return AllocationCount() != before;
}

int Usage() {
    fprintf(stderr, "usage: sevrinport_cost list | run CASE N | check [N]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv) {
    if (argc < 2) return Usage();
    if (strcmp(argv[1], "list") == 0) {
        for (int i = 0; i < kCaseCount; ++i) printf("%s\n", kCases[i].name);
        return 0;
    }
    if (strcmp(argv[1], "run") == 0 && argc == 4) {
        const CostCase *c = FindCase(argv[2]);
        if (c == NULL) {
            fprintf(stderr, "unknown case %s\n", argv[2]);
            return 2;
        }
        const long calls = strtol(argv[3], NULL, 10);
        const uint64_t allocations = Run(*c, calls);
        printf("%s calls=%ld allocations=%llu\n", c->name, calls, static_cast<unsigned long long>(allocations));
        return allocations == 0 ? 0 : 1;
    }
    if (strcmp(argv[1], "check") == 0 && argc <= 3) {
        const long calls = argc == 3 ? strtol(argv[2], NULL, 10) : 10000;
        int failed = 0;
        if (!CounterSeesAllocations()) {
            printf("the allocation counter is not in effect\n");
            failed = 1;
        }
        for (int i = 0; i < kCaseCount; ++i) {
            const uint64_t allocations = Run(kCases[i], calls);
            // The cases really ran: a port was opened and the export reached the device.
            const bool ran = g_fakeDevice.callCount > 0;
            printf("%-24s calls=%ld allocations=%llu%s%s\n", kCases[i].name, calls,
                   static_cast<unsigned long long>(allocations), ran ? "" : " (device never reached)",
                   g_tracedAsAsked ? "" : " (trace not as asked)");
            if (allocations != 0 || !ran || !g_tracedAsAsked) failed = 1;
        }
        return failed;
    }
    return Usage();
}
