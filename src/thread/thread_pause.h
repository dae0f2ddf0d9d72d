// Lets other threads run: for ms milliseconds, or (0) for the rest of this
// thread's turn. Implemented by the platform side: Sleep in the DLL, the
// host's sleep in the native tests.
#ifndef SEVRINPORT_THREAD_THREAD_PAUSE_H
#define SEVRINPORT_THREAD_THREAD_PAUSE_H

#include <stdint.h>

void ThreadPause(uint32_t ms);

#endif
