// The real DLL with the trace turned on from outside, as a technician does:
// SEVRINPORT_TRACE with a path (followed live, two threads, a program that
// changes its directory) or "debugger", read by a debugger of the process.
#include "support/sevrinport_fixture.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

const char kTraceVariable[] = "SEVRINPORT_TRACE";
const char kStartCallingEvent[] = "SevrinportTraceTestStartCalling";

// The trace file's lines end in CR LF; what the debugger receives in LF.
std::vector<std::string> Lines(const std::string &text, const std::string &lineEnd = "\r\n") {
    std::vector<std::string> lines;
    std::string::size_type from = 0;
    for (std::string::size_type end; (end = text.find(lineEnd, from)) != std::string::npos; from = end + lineEnd.size())
        lines.push_back(text.substr(from, end - from));
    if (from < text.size()) lines.push_back(text.substr(from) + " (no line end)");
    return lines;
}

bool StartsWith(const std::string &text, const std::string &prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// "12.345678 pid 42 tid 7 Name {...": a call line of the given export, not
// the line that says it has begun.
bool IsCallLine(const std::string &line, const std::string &name) {
    const std::string::size_type time = line.find(' ');
    if (time == std::string::npos || time < 7 || line[time - 7] != '.' || line.compare(time, 5, " pid ") != 0)
        return false;
    const std::string::size_type tid = line.find(" tid ", time);
    if (tid == std::string::npos) return false;
    const std::string::size_type after = line.find(' ', tid + 5);
    return after != std::string::npos && line.compare(after + 1, name.size() + 1, name + " ") == 0 &&
           line.compare(after + name.size() + 2, 6, "begun ") != 0 &&
           line.compare(after + name.size() + 2, 10, "dialog up ") != 0;
}

bool IsBegunLine(const std::string &line, const std::string &name) {
    return line.find(" tid ") != std::string::npos && line.find(" " + name + " begun ") != std::string::npos;
}

bool IsSettingsLine(const std::string &line) { return StartsWith(line, "    settings   "); }

// A path as the trace quotes it.
std::string Quoted(const std::string &text) {
    std::string quoted = "\"";
    for (char c : text) quoted += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return quoted + "\"";
}

// The trace of OpenComm32 on the refused port, up to the error's text.
std::string RefusedOpen() {
    const std::string slot = "portNumber=" + std::to_string(kRefusedPort);
    return "{" + slot + " handle=0} -> {" + slot + " handle=-1} = -1 failed: 0x5:5";
}

std::string ProgramPath() {
    char path[MAX_PATH] = {0};
    GetModuleFileNameA(NULL, path, MAX_PATH);
    return path;
}

// The DLL's file version, as its version resource gives it.
std::string FileVersion(const std::string &path) {
    DWORD ignored = 0;
    std::vector<char> info(GetFileVersionInfoSizeA(path.c_str(), &ignored));
    VS_FIXEDFILEINFO *fixed = NULL;
    UINT size = 0;
    if (info.empty() || !GetFileVersionInfoA(path.c_str(), 0, static_cast<DWORD>(info.size()), info.data()) ||
        !VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &size))
        return "";
    char text[64];
    snprintf(text, sizeof text, "%lu.%lu.%lu.%lu", fixed->dwFileVersionMS >> 16, fixed->dwFileVersionMS & 0xffff,
             fixed->dwFileVersionLS >> 16, fixed->dwFileVersionLS & 0xffff);
    return text;
}

} // namespace

class TraceTest : public SevrinportTest {
protected:
    void TearDown() override {
        SevrinportTest::TearDown();
        SetEnvironmentVariableA(kTraceVariable, NULL);
    }
    // Loads the DLL afresh with the variable set, as a process started with it would.
    void LoadTracingTo(const std::string &value) {
        SetEnvironmentVariableA(kTraceVariable, value.c_str());
        Reload();
    }
    std::string TracePath() const { return scratch_.path() + "\\trace.txt"; }
    std::string Trace() const {
        std::string content;
        ReadWholeFile(TracePath(), &content);
        return content;
    }
};

TEST_F(TraceTest, EveryCallOfAnExchangeWithTheBytesItMoved) {
    LoadTracingTo(TracePath());
    const int32_t handle = OpenThroughLibrary(kLoopbackPort);
    ASSERT_GT(handle, 0);
    CommStateParams state = {9600, 'n', 8, 1, kSentinel};
    EXPECT_NE(dll().SetCommState32(&state), 0);
    EXPECT_EQ(dll().WriteBuff32("Hello\r\n"), 0);
    CommIoParams write = {0, 0, 7, 0, 0};
    EXPECT_EQ(dll().WriteComm32(&write), 7);
    CommIoParams read = {handle, 0, 7, 0, 0};
    EXPECT_EQ(dll().ReadComm32(&read), 7);
    char three[3];
    EXPECT_EQ(dll().ReadBuff32(three), 0);
    CommErrorParams query = {1, 0, 0, 0};
    EXPECT_NE(dll().GetCommError32(&query), 0);
    OpenCommParams refused = {kRefusedPort, 0, 0, 0};
    EXPECT_EQ(dll().OpenComm32(&refused), -1);
    library_.Unload();
    EXPECT_TRUE(dialogs_.seen().empty());

    // The calls that can wait say they have begun, as they start.
    std::vector<std::string> lines, begun;
    for (const std::string &line : Lines(Trace())) {
        if (IsSettingsLine(line)) continue;
        if (line.find(" begun ") != std::string::npos) {
            begun.push_back(line);
            continue;
        }
        lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 14u) << Trace();
    const char *waits[] = {"OpenComm32", "SetCommState32", "WriteComm32", "ReadComm32", "OpenComm32"};
    ASSERT_EQ(begun.size(), 5u) << Trace();
    for (size_t i = 0; i < begun.size(); ++i) EXPECT_TRUE(IsBegunLine(begun[i], waits[i])) << begun[i];
    char header[2048];
    snprintf(header, sizeof header, "pid %lu Sevrinport trace format 2, library %s %d-bit %s, program %s, loaded ",
             GetCurrentProcessId(), FileVersion(SevrinportBesideProgram()).c_str(),
             static_cast<int>(sizeof(void *) * 8), Quoted(SevrinportBesideProgram()).c_str(),
             Quoted(ProgramPath()).c_str());
    EXPECT_TRUE(StartsWith(lines[0].substr(lines[0].find(' ') + 1), header)) << lines[0] << "\n" << header;
    EXPECT_NE(lines[0].find(" local time, no settings file, past 67108864 bytes the file moves to " +
                            Quoted(TracePath() + ".old")),
              std::string::npos)
        << lines[0];

    const char *names[] = {
        "OpenComm32", "SetCommState32", "WriteBuff32", "WriteComm32", "", "ReadComm32", "", "ReadBuff32",
        "",           "GetCommError32", "OpenComm32"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        if (names[i][0] == '\0') continue;
        EXPECT_TRUE(IsCallLine(lines[1 + i], names[i])) << lines[1 + i];
    }
    EXPECT_NE(lines[3].find(" WriteBuff32 \"Hello\\r\\n\" = 0 ("), std::string::npos) << lines[3];
    const std::string bytes = "0000  48 65 6c 6c 6f 0d 0a                             Hello..";
    EXPECT_EQ(lines[5], "    sent       " + bytes);
    EXPECT_EQ(lines[7], "    received   " + bytes);
    EXPECT_EQ(lines[9], "    handed out 0000  48 65 6c                                         Hel");
    // The refused open carries the platform's error and its text.
    EXPECT_NE(lines[11].find(RefusedOpen() + " Access denied"), std::string::npos) << lines[11];
    // The port it closed first belongs to it.
    EXPECT_EQ(lines[12], "    closed     handle " + std::to_string(handle) + ", the port open before");
    EXPECT_EQ(lines[13].substr(lines[13].find(' ') + 1),
              "pid " + std::to_string(GetCurrentProcessId()) + " Sevrinport unloaded");
}

// Each line is in the file before the call returns, and the file can be
// read while the library holds it.
TEST_F(TraceTest, TheTraceCanBeFollowedWhileTheCallsRun) {
    LoadTracingTo(TracePath());
    ScopedHandle follower(CreateFileA(TracePath().c_str(), GENERIC_READ,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, NULL, OPEN_EXISTING, 0,
                                      NULL));
    ASSERT_TRUE(follower.valid()) << GetLastError();
    std::string seen;
    for (int i = 0; i < 5; ++i) {
        const std::string text = "line " + std::to_string(i);
        ASSERT_EQ(dll().WriteBuff32(text.c_str()), 0);
        char chunk[4096];
        DWORD n = 0;
        ASSERT_TRUE(ReadFile(follower.get(), chunk, sizeof chunk, &n, NULL));
        seen.append(chunk, n);
        EXPECT_NE(seen.find("WriteBuff32 \"" + text + "\" = 0 ("), std::string::npos) << i << ": " << seen;
    }
}

// Past the limit the file moves to its old name while the library holds it
// and a new one begins. A reader holding the file open can keep it from
// moving (under Wine any reader; on Windows one that does not share
// deletion): the trace then goes on in the same file and rotates at the
// first line after the reader let go.
TEST_F(TraceTest, RotatesPastTheLimitKeepingOneOldFile) {
    SetEnvironmentVariableA("SEVRINPORT_TRACE_LIMIT", "2K");
    LoadTracingTo(TracePath());
    SetEnvironmentVariableA("SEVRINPORT_TRACE_LIMIT", NULL);
    const std::string old = TracePath() + ".old";
    ScopedHandle follower(CreateFileA(TracePath().c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL,
                                      OPEN_EXISTING, 0, NULL));
    ASSERT_TRUE(follower.valid());
    for (int i = 0; i < 50; ++i) ASSERT_EQ(dll().WriteBuff32(("call " + std::to_string(i)).c_str()), 0);
    follower.Reset();
    for (int i = 50; i < 200; ++i) {
        ASSERT_EQ(dll().WriteBuff32(("call " + std::to_string(i)).c_str()), 0);
        std::string content;
        ReadWholeFile(TracePath(), &content);
        ASSERT_LE(content.size(), 2048u) << i;
    }
    library_.Unload();
    std::string previous, current;
    ASSERT_TRUE(ReadWholeFile(old, &previous));
    ASSERT_TRUE(ReadWholeFile(TracePath(), &current));
    EXPECT_LE(previous.size(), 2048u);
    EXPECT_GT(previous.size(), 1024u);
    for (const std::string *file : {&previous, &current})
        EXPECT_NE(Lines(*file)[0].find(" Sevrinport trace format 2, "), std::string::npos);
    EXPECT_NE(current.find("WriteBuff32 \"call 199\""), std::string::npos);
    EXPECT_EQ((previous + current).find("WriteBuff32 \"call 50\""), std::string::npos) << "more than two files' worth";
    EXPECT_EQ(scratch_.Files().size(), 2u);
}

// Two threads at once: every line whole, each call's dump under its call.
TEST_F(TraceTest, LinesOfTwoThreadsNeverMix) {
    LoadTracingTo(TracePath());
    const int kCalls = 300;
    struct Worker {
        const SevrinportCalls *dll;
        char text[64];
        static DWORD WINAPI Run(void *self) {
            Worker *w = static_cast<Worker *>(self);
            char three[3];
            for (int i = 0; i < kCalls; ++i) {
                w->dll->WriteBuff32(w->text);
                w->dll->ReadBuff32(three);
            }
            return 0;
        }
    } workers[2] = {{&dll(), "thread one, thread one, thread one"}, {&dll(), "thread two, thread two"}};
    HANDLE threads[2];
    DWORD ids[2];
    for (int t = 0; t < 2; ++t) threads[t] = CreateThread(NULL, 0, Worker::Run, &workers[t], 0, &ids[t]);
    ASSERT_EQ(WaitForMultipleObjects(2, threads, TRUE, 60000), WAIT_OBJECT_0);
    for (HANDLE h : threads) CloseHandle(h);

    const std::vector<std::string> lines = Lines(Trace());
    int writes[2] = {0, 0};
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string &line = lines[i];
        SCOPED_TRACE(line);
        if (IsSettingsLine(line)) continue;
        if (StartsWith(line, "    handed out 0000  ")) {
            EXPECT_TRUE(IsCallLine(lines[i - 1], "ReadBuff32")) << "a dump away from its call";
            continue;
        }
        if (IsCallLine(line, "ReadBuff32")) continue;
        ASSERT_TRUE(IsCallLine(line, "WriteBuff32"));
        for (int t = 0; t < 2; ++t)
            if (line.find(" tid " + std::to_string(ids[t]) + " ") != std::string::npos) ++writes[t];
        EXPECT_NE(line.find("\" = 0 ("), std::string::npos);
    }
    EXPECT_EQ(writes[0], kCalls);
    EXPECT_EQ(writes[1], kCalls);
}

// A relative path is taken at load; the log follows the current directory
// as it always has, the trace stays where it began.
TEST_F(TraceTest, ARelativePathStaysWhereItWasAtLoad) {
    LoadTracingTo("trace.txt");
    const std::string elsewhere = scratch_.path() + "\\elsewhere";
    ASSERT_TRUE(CreateDirectoryA(elsewhere.c_str(), NULL));
    ASSERT_TRUE(SetCurrentDirectoryA(elsewhere.c_str()));
    CommErrorParams query = {9, 0, 0, 0}; // no port: logged and shown
    EXPECT_EQ(dll().GetCommError32(&query), 0);
    EXPECT_TRUE(FileExists(elsewhere + "\\Sevrinport.txt"));
    EXPECT_FALSE(FileExists(elsewhere + "\\trace.txt"));
    ASSERT_TRUE(SetCurrentDirectoryA(scratch_.path().c_str()));
    DeleteFileA((elsewhere + "\\Sevrinport.txt").c_str());
    RemoveDirectoryA(elsewhere.c_str());

    const std::string trace = Trace();
    EXPECT_NE(trace.find(" GetCommError32 {id=9 "), std::string::npos) << trace;
    EXPECT_NE(trace.find("    log entry  \"  GetCommError error = 0x"), std::string::npos) << trace;
    EXPECT_NE(trace.find("    dialog     \"GetCommError32 Error\" title \"  GetCommError error = 0x"),
              std::string::npos)
        << trace;
    ASSERT_EQ(dialogs_.seen().size(), 1u);
}

// The child half of the debugger test below (and of the debug-channel
// check the Wine tier makes): a few calls with the trace on "debugger".
TEST(TraceChild, CallsForTheParent) {
    char asked[8];
    if (GetEnvironmentVariableA("SEVRINPORT_TRACE_CHILD", asked, sizeof asked) == 0) GTEST_SKIP();
    SevrinportLibrary library;
    ASSERT_TRUE(library.Load()) << library.error();
    if (strcmp(asked, "hang") == 0) {
        // A read of a port nothing sends to, with no time-out: it never returns.
        OpenCommParams open = {kCablePort, 0, 0, 0};
        ASSERT_GT(library.calls().OpenComm32(&open), 0);
        CommIoParams read = {open.handle, 0, 16, 0, 0};
        library.calls().ReadComm32(&read);
        ADD_FAILURE() << "the read returned";
        return;
    }
    char calls[16];
    if (GetEnvironmentVariableA("SEVRINPORT_TRACE_CHILD_CALLS", calls, sizeof calls) != 0) {
        // Both children start calling together, when the parent says so.
        HANDLE go = OpenEventA(SYNCHRONIZE, FALSE, kStartCallingEvent);
        ASSERT_NE(go, nullptr);
        EXPECT_EQ(WaitForSingleObject(go, 30000), WAIT_OBJECT_0);
        CloseHandle(go);
        for (int i = 0, n = atoi(calls); i < n; ++i)
            EXPECT_EQ(library.calls().WriteBuff32(("from another process, call " + std::to_string(i)).c_str()), 0);
        return;
    }
    EXPECT_EQ(library.calls().WriteBuff32("to the debugger"), 0);
    OpenCommParams refused = {kRefusedPort, 0, 0, 0};
    EXPECT_EQ(library.calls().OpenComm32(&refused), -1);
}

// Two processes tracing to one file at once: each line lands whole.
TEST_F(TraceTest, LinesOfTwoProcessesNeverMix) {
    const int kCalls = 3000;
    ScopedHandle go(CreateEventA(NULL, TRUE, FALSE, kStartCallingEvent));
    ASSERT_TRUE(go.valid());
    SetEnvironmentVariableA(kTraceVariable, TracePath().c_str());
    SetEnvironmentVariableA("SEVRINPORT_TRACE_CHILD", "1");
    SetEnvironmentVariableA("SEVRINPORT_TRACE_CHILD_CALLS", std::to_string(kCalls).c_str());
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    ScopedHandle nul(CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, NULL));
    const std::string program = ProgramPath();
    HANDLE children[2] = {NULL, NULL};
    for (HANDLE &child : children) {
        std::string command = "\"" + program + "\" --gtest_filter=TraceChild.*";
        STARTUPINFOA startup;
        ZeroMemory(&startup, sizeof startup);
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = startup.hStdError = nul.get();
        PROCESS_INFORMATION info;
        if (CreateProcessA(program.c_str(), &command[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &info)) {
            CloseHandle(info.hThread);
            child = info.hProcess;
        }
    }
    SetEnvironmentVariableA("SEVRINPORT_TRACE_CHILD", NULL);
    SetEnvironmentVariableA("SEVRINPORT_TRACE_CHILD_CALLS", NULL);
    ASSERT_TRUE(children[0] != NULL && children[1] != NULL);
    Sleep(1000); // both loaded and waiting
    SetEvent(go.get());
    EXPECT_EQ(WaitForMultipleObjects(2, children, TRUE, 60000), WAIT_OBJECT_0);
    for (HANDLE child : children) {
        DWORD code = 1;
        GetExitCodeProcess(child, &code);
        EXPECT_EQ(code, 0u);
        CloseHandle(child);
    }

    int headers = 0, unloads = 0, writes = 0;
    for (const std::string &line : Lines(Trace())) {
        SCOPED_TRACE(line);
        if (IsSettingsLine(line)) continue;
        if (line.find(" Sevrinport trace format 2, ") != std::string::npos) {
            ++headers;
        } else if (line.size() > 20 && line.compare(line.size() - 20, 20, " Sevrinport unloaded") == 0) {
            ++unloads;
        } else {
            ASSERT_TRUE(IsCallLine(line, "WriteBuff32"));
            EXPECT_NE(line.find(" WriteBuff32 \"from another process, call "), std::string::npos);
            EXPECT_EQ(line.substr(line.size() - 4), " us)");
            ++writes;
        }
    }
    EXPECT_EQ(headers, 2);
    EXPECT_EQ(unloads, 2);
    EXPECT_EQ(writes, 2 * kCalls);
}

// What a debugger attached to the process (or a viewer of debug output)
// receives: every line, as it is traced.
TEST_F(TraceTest, DebuggerReceivesEveryLine) {
    SetEnvironmentVariableA(kTraceVariable, "debugger");
    SetEnvironmentVariableA("SEVRINPORT_TRACE_CHILD", "1");
    const std::string program = ProgramPath();
    std::string command = "\"" + program + "\" --gtest_filter=TraceChild.*";
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child;
    const BOOL started = CreateProcessA(program.c_str(), &command[0], NULL, NULL, FALSE, DEBUG_ONLY_THIS_PROCESS, NULL,
                                        NULL, &startup, &child);
    SetEnvironmentVariableA("SEVRINPORT_TRACE_CHILD", NULL);
    ASSERT_TRUE(started) << GetLastError();

    std::string received;
    DWORD exitCode = 1;
    for (bool running = true; running;) {
        DEBUG_EVENT event;
        ASSERT_TRUE(WaitForDebugEvent(&event, 30000)) << "the child hung";
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
        case OUTPUT_DEBUG_STRING_EVENT: {
            const OUTPUT_DEBUG_STRING_INFO &info = event.u.DebugString;
            std::string text(info.nDebugStringLength, '\0');
            SIZE_T n = 0;
            if (!info.fUnicode && ReadProcessMemory(child.hProcess, info.lpDebugStringData, &text[0], text.size(), &n))
                received += text.substr(0, text.find('\0'));
            break;
        }
        case EXCEPTION_DEBUG_EVENT:
            if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                status = DBG_EXCEPTION_NOT_HANDLED;
            break;
        case CREATE_PROCESS_DEBUG_EVENT: CloseHandle(event.u.CreateProcessInfo.hFile); break;
        case LOAD_DLL_DEBUG_EVENT: CloseHandle(event.u.LoadDll.hFile); break;
        case EXIT_PROCESS_DEBUG_EVENT:
            exitCode = event.u.ExitProcess.dwExitCode;
            running = false;
            break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    EXPECT_EQ(exitCode, 0u);

    const std::vector<std::string> lines = Lines(received, "\n");
    ASSERT_EQ(lines.size(), 6u) << testing::PrintToString(received);
    EXPECT_NE(lines[0].find(" Sevrinport trace format 2, "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find(", past"), std::string::npos) << "no rotation for the debugger";
    EXPECT_TRUE(IsSettingsLine(lines[1])) << lines[1];
    EXPECT_NE(lines[2].find(" WriteBuff32 \"to the debugger\" = 0 ("), std::string::npos) << lines[2];
    EXPECT_TRUE(IsBegunLine(lines[3], "OpenComm32")) << lines[3];
    EXPECT_NE(lines[4].find(" OpenComm32 " + RefusedOpen()), std::string::npos) << lines[4];
    EXPECT_NE(lines[5].find(" Sevrinport unloaded"), std::string::npos) << lines[5];
    EXPECT_EQ(received.find('\r'), std::string::npos);
    EXPECT_TRUE(scratch_.Files().empty());
}

namespace {

// Starts this program's child half with SEVRINPORT_TRACE_CHILD=mode, its
// output thrown away; NULL when it cannot.
HANDLE StartChild(const char *mode) {
    SetEnvironmentVariableA("SEVRINPORT_TRACE_CHILD", mode);
    const std::string program = ProgramPath();
    std::string command = "\"" + program + "\" --gtest_filter=TraceChild.*";
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, NULL, TRUE};
    ScopedHandle nul(CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_WRITE, &inherit, OPEN_EXISTING, 0, NULL));
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = nul.get();
    PROCESS_INFORMATION info;
    const BOOL started = CreateProcessA(program.c_str(), &command[0], NULL, NULL, TRUE, 0, NULL, NULL, &startup, &info);
    SetEnvironmentVariableA("SEVRINPORT_TRACE_CHILD", NULL);
    if (!started) return NULL;
    CloseHandle(info.hThread);
    return info.hProcess;
}

} // namespace

// An application frozen in a read: its trace ends with the read it is in,
// though the read never returns to be traced.
TEST_F(TraceTest, AProgramHungInAReadLeavesATraceThatNamesIt) {
    SetEnvironmentVariableA(kTraceVariable, TracePath().c_str());
    ScopedHandle child(StartChild("hang"));
    ASSERT_TRUE(child.valid());
    for (int i = 0; i < 200 && Trace().find(" ReadComm32 begun ") == std::string::npos; ++i) Sleep(50);
    Sleep(1000);
    EXPECT_EQ(WaitForSingleObject(child.get(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the read returned";
    TerminateProcess(child.get(), 9);
    WaitForSingleObject(child.get(), 10000);

    const std::vector<std::string> lines = Lines(Trace());
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(IsBegunLine(lines.back(), "ReadComm32")) << Trace();
    EXPECT_NE(lines.back().find(" ReadComm32 begun {handle="), std::string::npos) << lines.back();
    EXPECT_TRUE(IsCallLine(lines[lines.size() - 2], "OpenComm32")) << Trace();
}

// A trace asked for that cannot be opened is off, and says where it tried
// and why: in the log, and to the debugger.
TEST_F(TraceTest, ATraceThatCannotBeOpenedSaysWhyInTheLog) {
    // Held by another program that shares it with nobody.
    const std::string locked = scratch_.path() + "\\locked.txt";
    ScopedHandle holder(CreateFileA(locked.c_str(), GENERIC_WRITE, 0, NULL, CREATE_NEW, 0, NULL));
    ASSERT_TRUE(holder.valid());
    const struct {
        const char *what;
        std::string path;
        DWORD error;
    } cases[] = {
        {"a missing folder", scratch_.path() + "\\missing\\trace.txt", ERROR_PATH_NOT_FOUND},
        {"a directory", scratch_.path(), ERROR_ACCESS_DENIED},
        {"a file that cannot be written", locked, ERROR_SHARING_VIOLATION},
        {"a name the system refuses", scratch_.path() + "\\bad<name>.txt", ERROR_INVALID_NAME},
    };
    const std::string log = scratch_.path() + "\\Sevrinport.txt";
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        DeleteFileA(log.c_str());
        LoadTracingTo(c.path);
        OpenCommParams refused = {kRefusedPort, 0, 0, 0};
        EXPECT_EQ(dll().OpenComm32(&refused), -1);
        library_.Unload();
        std::string entries;
        ASSERT_TRUE(ReadWholeFile(log, &entries));
        char code[32];
        snprintf(code, sizeof code, "(error 0x%lx:%lu ", c.error, c.error);
        const std::string expected = "  Trace file " + c.path + " cannot be opened " + code;
        EXPECT_TRUE(StartsWith(entries, expected)) << entries << "\n" << expected;
        EXPECT_NE(entries.find("): there is no trace\r\n"), std::string::npos) << entries;
        EXPECT_EQ(entries.find("\r\n"), entries.size() - 2) << "one entry: " << entries;
    }
    EXPECT_FALSE(FileExists(scratch_.path() + "\\missing"));
}
