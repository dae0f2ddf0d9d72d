// Three threads on the one port at once, as a caller with a reader thread
// has them: one in ReadComm32 and ReadBuff32, one in WriteBuff32 and
// WriteComm32, one asking GetCommError32, on the near end of a line whose
// far end two threads of the test drive: a null-modem cable, or a network
// port (socket:// to a raw TCP relay, rfc2217:// to pySerial's server)
// whose server serves a pseudo-terminal with a local far end. Every byte
// that crosses is checked in order, each way; every call must end within
// the time-outs; a dialog on any thread is read and dismissed, never left
// to hang it. What callers may rely on is in docs/threads.md.
#include "support/cable_control.h"
#include "support/own_process.h"
#include "support/sevrinport_fixture.h"
#include "winsupport/mapped_library.h"

#include <stdlib.h>
#include <string.h>

#include <atomic>
#include <functional>
#include <ostream>
#include <set>
#include <vector>

namespace {

// The writer's rounds, of 1..kLongestWrite bytes each, at least this many
// and on until the reader is done; the far end's delivery, taken by the
// reader 1..3 bytes a call, so that ReadBuff32 shows every byte that came.
const int kWriterRounds = 10000;
const int kLongestWrite = 48;
const size_t kDeliveryBytes = 30000;
// The far end keeps at most this much ahead of the reader, so that it
// never blocks on a full line and the line-query thread knows a bound.
// Every few chunks it waits for the reader to catch up and pauses, so that
// reads wait, and end at their time-out with nothing, while the writer writes.
const size_t kFarEndWindow = 1024;
const size_t kFarEndChunk = 128;
const int kChunksBetweenLongPauses = 8;

const DWORD kNearReadTimeoutMs = 20;
// A call that takes longer than this hangs; the run as a whole has a budget.
const DWORD kCallLimitMs = 2000;
const DWORD kRunBudgetMs = 30000;
const DWORD kQuietAfterLastWriteMs = 1000;

// Two byte streams, one each way. Each byte depends on its stream and its
// position alone, none is zero (a zero would end the staged string and
// ReadBuff32's copy), and a byte lost, doubled or moved shows at once.
const unsigned kWriterStream = 1, kDeliveryStream = 2;

std::string Stream(unsigned stream, size_t from, size_t length) {
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        uint32_t x = static_cast<uint32_t>(from + i) * 2654435761u ^ stream * 0x9E3779B9u;
        x ^= x >> 15;
        x *= 0x85EBCA6Bu;
        x ^= x >> 13;
        bytes[i] = static_cast<char>(1 + x % 255);
    }
    return bytes;
}

size_t WriteLength(int round) { return 1 + static_cast<size_t>(round) * 7 % kLongestWrite; }

// What one thread saw: its calls, its slowest call, its first fault.
struct ThreadLog {
    explicit ThreadLog(const char *threadName) : name(threadName) {}
    const char *name;
    long calls = 0;
    long empty = 0; // reads that ended with nothing
    DWORD slowestMs = 0;
    std::string fault;
    // The library call in progress, for the watch from the main thread.
    std::atomic<const char *> call{nullptr};
    std::atomic<DWORD> callStart{0};

    // How long the call in progress has taken so far; 0 when there is none.
    DWORD InCallFor() const { return call != nullptr ? GetTickCount() - callStart : 0; }
};

// State the threads share; each ThreadLog belongs to its own thread.
struct SharedRun {
    int32_t nearEnd = -1; // the library's handle
    HANDLE farEnd = INVALID_HANDLE_VALUE;
    std::atomic<bool> stop{false};
    std::atomic<bool> readerDone{false}, writerDone{false};
    std::atomic<size_t> readerGot{0};
    std::atomic<size_t> writerSent{0}; // bytes handed to WriteComm32
    std::atomic<size_t> farEndGot{0};

    void Fault(ThreadLog *log, const std::string &what) {
        if (log->fault.empty()) log->fault = what;
        stop = true;
    }

    static void Begin(ThreadLog *log, const char *call) {
        log->callStart = GetTickCount();
        log->call = call;
    }

    // Ends the timing of a call; false (and a fault) when it took too long.
    bool Timed(ThreadLog *log) {
        const DWORD took = GetTickCount() - log->callStart;
        const char *call = log->call;
        log->call = nullptr;
        ++log->calls;
        if (took > log->slowestMs) log->slowestMs = took;
        if (took <= kCallLimitMs) return true;
        Fault(log, std::string(call) + " took " + std::to_string(took) + " ms");
        return false;
    }
};

std::string Shown(const std::string &bytes) {
    std::string text;
    for (size_t i = 0; i < bytes.size(); ++i) text += std::to_string(static_cast<unsigned char>(bytes[i])) + " ";
    return text;
}

DWORD WINAPI RunBody(void *body) {
    (*static_cast<std::function<void()> *>(body))();
    return 0;
}

// Message boxes of threads other than the watcher's own: read, then
// dismissed, each once.
struct ForeignDialogs {
    std::set<HWND> dismissed;
    std::vector<std::string> seen;

    static BOOL CALLBACK Visit(HWND window, LPARAM self) {
        char cls[32] = {0};
        GetClassNameA(window, cls, sizeof cls);
        ForeignDialogs *dialogs = reinterpret_cast<ForeignDialogs *>(self);
        if (lstrcmpA(cls, "#32770") == 0 && dialogs->dismissed.insert(window).second) {
            char title[512] = {0}, body[512] = {0};
            GetWindowTextA(window, title, sizeof title);
            GetDlgItemTextA(window, 0xFFFF, body, sizeof body);
            dialogs->seen.push_back(std::string(body) + " | " + title);
            PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        }
        return TRUE;
    }

    void DismissOn(DWORD threadId) {
        // A window that is gone may lend its handle value to the next box.
        for (std::set<HWND>::iterator w = dismissed.begin(); w != dismissed.end();)
            w = IsWindow(*w) ? ++w : dismissed.erase(w);
        EnumThreadWindows(threadId, Visit, reinterpret_cast<LPARAM>(this));
    }
};

// The line the threads run on: the near end the library opens, its far end.
struct LineKind {
    const char *name;
    int nearPort;
    int farPort;
    // For a network port: the scheme, the file in which the environment
    // wrote its server's port, and the control request that makes the
    // server hang up; NULL for a local port.
    const char *scheme;
    const char *serverPortFile;
    const char *hangUp;
};

// What a failure names the case by.
void PrintTo(const LineKind &line, std::ostream *out) { *out << line.name << " port"; }

const char kNetworkControl[] = "network-control";

const int kMappedPort = kUnmappedPort; // a number the test's map takes over
const LineKind kLines[] = {
    {"local", kCablePort, kCableFarPort, NULL, NULL, NULL},
    {"socket", kMappedPort, kSocketFarPort, "socket", "socket-relay.port", "drop-relay"},
    {"rfc2217", kMappedPort, kNetworkFarPort, "rfc2217", "rfc2217.port", "stop"},
};

// How long the local port's run took, once it has run: a network port's
// must be of the same order. A network run's own process is told it.
DWORD g_localRunMs = 0;
const char kLocalRunVariable[] = "SEVRINPORT_LOCAL_THREADS_RUN_MS";
const DWORD kNetworkRunFactor = 10;

} // namespace

class ThreadsTest : public SevrinportTest, public ::testing::WithParamInterface<LineKind> {
protected:
    void SetUp() override {
        SevrinportTest::SetUp();
        if (HasFatalFailure()) return;
        // A fresh load without the spy: its records are kept for one thread.
        library_.Unload();
        const LineKind &line = GetParam();
        if (line.scheme == NULL) {
            ASSERT_TRUE(library_.Load()) << library_.error();
            return;
        }
        const std::string server = PortsFile(line.serverPortFile);
        ASSERT_FALSE(server.empty()) << "no " << line.serverPortFile << ": run under run-wine-tests.sh";
        if (std::string(line.scheme) == "rfc2217") {
            ASSERT_TRUE(ControlRequest(kNetworkControl, "start")) << "the RFC 2217 server did not start";
        }
        // The map's read time-out stands in for the one a local port's handle is given.
        const std::string url = std::string(line.scheme) + "://127.0.0.1:" + server +
                                "?connect_timeout_ms=8000&read_timeout_ms=" + std::to_string(kNearReadTimeoutMs);
        std::string why;
        ASSERT_TRUE(LoadWithSettings(scratch_.path(), SevrinportBesideProgram(),
                                     "[Ports]\r\n" + MapLine(line.nearPort, url), &library_, &why))
            << why;
    }

    void Reader(SharedRun *run, ThreadLog *log) {
        size_t got = 0;
        for (int round = 0; got < kDeliveryBytes && !run->stop; ++round) {
            const int32_t want = 1 + round % 3;
            CommIoParams io = {run->nearEnd, kSentinel, want, kSentinel, kSentinel};
            run->Begin(log, "ReadComm32");
            const int32_t n = dll().ReadComm32(&io);
            if (!run->Timed(log)) return;
            if (n < 0 || n > want || io.transferred != n || io.error != kSentinel || io.reserved1 != kSentinel) {
                run->Fault(log, "ReadComm32 of " + std::to_string(want) + " returned " + std::to_string(n) +
                                    ", transferred " + std::to_string(io.transferred) + ", error " +
                                    std::to_string(io.error));
                return;
            }
            if (n == 0) ++log->empty;
            char first[3] = {'#', '#', '#'};
            dll().ReadBuff32(first);
            const std::string expected =
                Stream(kDeliveryStream, got, static_cast<size_t>(n)) + std::string(3 - n, '\0');
            if (std::string(first, 3) != expected) {
                run->Fault(log, "at byte " + std::to_string(got) + ": ReadBuff32 gave " + Shown(std::string(first, 3)) +
                                    "instead of " + Shown(expected));
                return;
            }
            got += static_cast<size_t>(n);
            run->readerGot = got;
        }
    }

    void Writer(SharedRun *run, ThreadLog *log) {
        size_t sent = 0;
        for (int round = 0; (round < kWriterRounds || !run->readerDone) && !run->stop; ++round) {
            const std::string bytes = Stream(kWriterStream, sent, WriteLength(round));
            const int32_t count = static_cast<int32_t>(bytes.size());
            dll().WriteBuff32(bytes.c_str());
            // Counted before the call: its bytes may reach the far end before it returns.
            run->writerSent = sent + bytes.size();
            // Slot 0 is not the writer's to choose: the context's port is written.
            CommIoParams io = {kSentinel, kSentinel, count, kSentinel, kSentinel};
            run->Begin(log, "WriteComm32");
            const int32_t n = dll().WriteComm32(&io);
            if (!run->Timed(log)) return;
            if (n != count || io.transferred != count || io.error != kSentinel) {
                run->Fault(log, "WriteComm32 of " + std::to_string(count) + " returned " + std::to_string(n) +
                                    ", error " + std::to_string(io.error));
                return;
            }
            sent += bytes.size();
        }
    }

    void LineQueries(SharedRun *run, ThreadLog *log) {
        for (int32_t id = 0; !(run->readerDone && run->writerDone) && !run->stop; ++id) {
            CommErrorParams line = {id, kSentinel, kSentinel, kSentinel};
            run->Begin(log, "GetCommError32");
            const int32_t ok = dll().GetCommError32(&line);
            if (!run->Timed(log)) return;
            if (ok == 0 || line.ok != ok || line.errors != 0 || line.id != id || line.inQueue < 0 ||
                static_cast<size_t>(line.inQueue) > kFarEndWindow + kFarEndChunk) {
                run->Fault(log, "GetCommError32 returned " + std::to_string(ok) + ", errors " +
                                    std::to_string(line.errors) + ", queue " + std::to_string(line.inQueue));
                return;
            }
        }
    }

    // The far end's delivery, never more than the window ahead of the reader.
    static void FarSender(SharedRun *run, ThreadLog *log) {
        size_t sent = 0;
        while (sent < kDeliveryBytes && !run->stop) {
            if (sent - run->readerGot >= kFarEndWindow) {
                Sleep(1);
                continue;
            }
            const size_t length = kDeliveryBytes - sent < kFarEndChunk ? kDeliveryBytes - sent : kFarEndChunk;
            const std::string bytes = Stream(kDeliveryStream, sent, length);
            if (!SendBytes(run->farEnd, bytes.data(), static_cast<DWORD>(length))) {
                run->Fault(log, "far end could not send");
                return;
            }
            ++log->calls;
            sent += length;
            if (log->calls % kChunksBetweenLongPauses != 0) continue;
            // Once the reader has it all, a pause longer than its time-out.
            while (run->readerGot < sent && !run->stop) Sleep(1);
            Sleep(2 * kNearReadTimeoutMs);
        }
    }

    // Checks the writer's stream as it arrives. After a fault it goes on
    // reading, so that a writer still at work never blocks on a full line.
    static void FarChecker(SharedRun *run, ThreadLog *log) {
        size_t got = 0;
        DWORD lastByte = GetTickCount();
        for (;;) {
            // The writer's total is known once it is done.
            const bool writerDone = run->writerDone;
            const size_t written = run->writerSent;
            if (writerDone && (got >= written || GetTickCount() - lastByte > kQuietAfterLastWriteMs)) break;
            char chunk[4096];
            DWORD n = 0;
            if (!ReadFile(run->farEnd, chunk, sizeof chunk, &n, NULL)) {
                run->Fault(log, "far end could not read");
                return;
            }
            ++log->calls;
            if (n == 0) {
                ++log->empty;
                continue;
            }
            lastByte = GetTickCount();
            const std::string arrived(chunk, n);
            if (log->fault.empty()) {
                if (got + n > run->writerSent) {
                    run->Fault(log, std::to_string(got + n - run->writerSent) + " bytes more than were written");
                } else if (arrived != Stream(kWriterStream, got, n)) {
                    run->Fault(log, "the writer's bytes " + std::to_string(got) + ".." + std::to_string(got + n) +
                                        " arrived changed or out of order");
                }
            }
            got += n;
            run->farEndGot = got;
        }
        if (got != run->writerSent && log->fault.empty())
            run->Fault(log,
                       std::to_string(got) + " of the writer's " + std::to_string(run->writerSent) + " bytes arrived");
    }
};

TEST_P(ThreadsTest, AReaderAWriterAndALineQueryAtOnceMoveEveryByteInOrder) {
    const LineKind &line = GetParam();
    const bool local = line.scheme == NULL;
    // A network call that never returns can be stopped only with its
    // process: one of its own, so that the other tests still run.
    if (!local && !InOwnProcess()) {
        SetEnvironmentVariableA(kLocalRunVariable, std::to_string(g_localRunMs).c_str());
        EXPECT_EQ(0, RunTestInOwnProcess(kRunBudgetMs + 20000)) << "in a process of its own";
        SetEnvironmentVariableA(kLocalRunVariable, NULL);
        return;
    }
    char localRun[16] = {0};
    if (!local && GetEnvironmentVariableA(kLocalRunVariable, localRun, sizeof localRun) > 0)
        g_localRunMs = static_cast<DWORD>(strtoul(localRun, NULL, 10));
    ScopedHandle farEnd(OpenPortDirectly(line.farPort));
    ASSERT_TRUE(farEnd.valid()) << "far end COM" << line.farPort << " did not open";
    ASSERT_TRUE(ResetLine(farEnd.get()));
    // A network handle is the library's own, with no line of its own to reset.
    OpenCommParams open = {line.nearPort, 0, 0, -1};
    const int32_t nearEnd = local ? OpenThroughLibrary(line.nearPort) : dll().OpenComm32(&open);
    ASSERT_GT(nearEnd, 0);
    if (local) {
        ASSERT_TRUE(SetReadTimeout(AsHandle(nearEnd), kNearReadTimeoutMs));
    }

    SharedRun run;
    run.nearEnd = nearEnd;
    run.farEnd = farEnd.get();
    ThreadLog readerLog("reader"), writerLog("writer"), lineLog("line query"), senderLog("far sender"),
        checkerLog("far checker");
    std::vector<std::function<void()>> bodies = {
        [&] {
            Reader(&run, &readerLog);
            run.readerDone = true;
        },
        [&] {
            Writer(&run, &writerLog);
            run.writerDone = true;
        },
        [&] { LineQueries(&run, &lineLog); },
        [&] { FarSender(&run, &senderLog); },
        [&] { FarChecker(&run, &checkerLog); },
    };
    const DWORD start = GetTickCount();
    std::vector<HANDLE> threads;
    std::vector<DWORD> threadIds;
    for (size_t i = 0; i < bodies.size(); ++i) {
        DWORD id = 0;
        HANDLE thread = CreateThread(NULL, 0, RunBody, &bodies[i], 0, &id);
        ASSERT_NE(thread, nullptr);
        threads.push_back(thread);
        threadIds.push_back(id);
    }

    const ThreadLog *logs[] = {&readerLog, &writerLog, &lineLog, &senderLog, &checkerLog};
    ForeignDialogs dialogs;
    std::string stuck;
    DWORD waited = WAIT_TIMEOUT;
    while (waited == WAIT_TIMEOUT && stuck.empty()) {
        waited = WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 50);
        for (size_t i = 0; i < threadIds.size(); ++i) dialogs.DismissOn(threadIds[i]);
        for (size_t i = 0; i < sizeof logs / sizeof logs[0] && stuck.empty(); ++i) {
            const char *call = logs[i]->call;
            const DWORD inCall = logs[i]->InCallFor();
            if (call != nullptr && inCall > kCallLimitMs)
                stuck = std::string(logs[i]->name) + " in " + call + " for " + std::to_string(inCall) + " ms";
        }
        if (GetTickCount() - start > kRunBudgetMs) stuck = "the run took over " + std::to_string(kRunBudgetMs) + " ms";
    }
    if (waited == WAIT_TIMEOUT) {
        // A call that does not end: abort the port's I/O, and if even that
        // does not free the threads, end the program rather than run on
        // beside them, saying why. A network port's handle is the
        // library's own: its server hangs up instead, which ends every
        // wait on the socket.
        run.stop = true;
        // The library may reconnect or a client may arrive late, so a hang-up
        // is asked for more than once.
        DWORD freed = WAIT_TIMEOUT;
        for (int attempt = 0; attempt < 3 && freed == WAIT_TIMEOUT; ++attempt) {
            if (local) {
                PurgeComm(AsHandle(nearEnd), PURGE_RXABORT | PURGE_TXABORT | PURGE_RXCLEAR | PURGE_TXCLEAR);
            } else {
                ControlRequest(kNetworkControl, line.hangUp);
            }
            PurgeComm(run.farEnd, PURGE_RXABORT | PURGE_TXABORT | PURGE_RXCLEAR | PURGE_TXCLEAR);
            freed = WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, 2000);
        }
        if (freed == WAIT_TIMEOUT) {
            printf("threads: hung, %s; ending the program\n", stuck.c_str());
            fflush(stdout);
            TerminateProcess(GetCurrentProcess(), 3);
        }
        ADD_FAILURE() << "hung: " << stuck;
    }
    const DWORD took = GetTickCount() - start;
    for (size_t i = 0; i < threads.size(); ++i) CloseHandle(threads[i]);

    for (size_t i = 0; i < sizeof logs / sizeof logs[0]; ++i) {
        EXPECT_EQ(logs[i]->fault, "") << logs[i]->name;
        const std::string empty =
            logs[i]->empty > 0 ? " (" + std::to_string(logs[i]->empty) + " read nothing before the time-out)" : "";
        printf("threads: %-11s %7ld calls%s, slowest %lu ms\n", logs[i]->name, logs[i]->calls, empty.c_str(),
               logs[i]->slowestMs);
        RecordProperty(std::string(logs[i]->name) + " calls", static_cast<int>(logs[i]->calls));
    }
    printf("threads: %s port, %lu bytes written, %lu delivered, in %lu ms\n", line.name,
           static_cast<unsigned long>(run.farEndGot), static_cast<unsigned long>(run.readerGot), took);
    fflush(stdout);
    EXPECT_EQ(dialogs.seen, std::vector<std::string>());
    EXPECT_TRUE(dialogs_.seen().empty());
    EXPECT_EQ(run.readerGot, kDeliveryBytes);
    EXPECT_EQ(run.farEndGot, run.writerSent);
    EXPECT_GE(writerLog.calls, kWriterRounds);
    EXPECT_GT(readerLog.empty, 0) << "no read waited out its time-out while the others went on";
    // Nothing more than was sent, either way.
    EXPECT_FALSE(WaitForInputQueue(farEnd.get(), 1, 50));
    if (local) {
        EXPECT_FALSE(WaitForInputQueue(AsHandle(nearEnd), 1, 50));
        g_localRunMs = took;
    } else {
        CommErrorParams queue = {0, kSentinel, kSentinel, kSentinel};
        EXPECT_NE(0, dll().GetCommError32(&queue));
        EXPECT_EQ(0, queue.inQueue);
        if (g_localRunMs > 0) {
            EXPECT_LE(took, kNetworkRunFactor * g_localRunMs + 2000)
                << "the local port's run took " << g_localRunMs << " ms";
        }
    }
    CloseCommParams close = {nearEnd};
    EXPECT_NE(local ? CloseThroughLibrary(nearEnd) : dll().CloseComm32(&close), 0);
}

INSTANTIATE_TEST_SUITE_P(EachKindOfPort, ThreadsTest, ::testing::ValuesIn(kLines),
                         [](const ::testing::TestParamInfo<LineKind> &info) { return std::string(info.param.name); });
