// The running test, run again alone in a process of its own: for a test
// that needs a process no other test has touched, or whose failure may be
// a call that never returns, which only ending its process can stop.
#ifndef SEVRINPORT_WINE_SUPPORT_OWN_PROCESS_H
#define SEVRINPORT_WINE_SUPPORT_OWN_PROCESS_H

#include <windows.h>

// Whether this process is the one RunTestInOwnProcess started.
bool InOwnProcess();

// Runs the current test in a new process of this program, its output on
// this one's; returns the process's exit code, or -1 when it had not ended
// after timeoutMs and was ended.
long RunTestInOwnProcess(DWORD timeoutMs);

#endif
