// The thread's last error on Win32 is the platform's own, the value the
// caller's GetLastError reads.
#include "last_error.h"

#include <windows.h>

uint32_t ThreadLastError() { return GetLastError(); }

void SetThreadLastError(uint32_t code) { SetLastError(code); }
