#include "thread_pause.h"

#include <windows.h>

void ThreadPause(uint32_t ms) { Sleep(ms); }
