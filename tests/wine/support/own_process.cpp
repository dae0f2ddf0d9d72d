#include "support/own_process.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const char kOwnProcessVariable[] = "SEVRINPORT_TEST_IN_OWN_PROCESS";

} // namespace

bool InOwnProcess() { return GetEnvironmentVariableA(kOwnProcessVariable, NULL, 0) != 0; }

long RunTestInOwnProcess(DWORD timeoutMs) {
    char program[MAX_PATH] = {0};
    if (GetModuleFileNameA(NULL, program, MAX_PATH) == 0) return -1;
    const ::testing::TestInfo *self = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string command =
        std::string("\"") + program + "\" --gtest_filter=" + self->test_suite_name() + "." + self->name();
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child;
    SetEnvironmentVariableA(kOwnProcessVariable, "1");
    const BOOL started = CreateProcessA(program, &command[0], NULL, NULL, FALSE, 0, NULL, NULL, &startup, &child);
    SetEnvironmentVariableA(kOwnProcessVariable, NULL);
    if (!started) return -1;
    CloseHandle(child.hThread);
    DWORD code = 1;
    if (WaitForSingleObject(child.hProcess, timeoutMs) == WAIT_OBJECT_0) {
        GetExitCodeProcess(child.hProcess, &code);
    } else {
        TerminateProcess(child.hProcess, 3);
        WaitForSingleObject(child.hProcess, 5000);
        code = static_cast<DWORD>(-1);
    }
    CloseHandle(child.hProcess);
    return static_cast<long>(code);
}
