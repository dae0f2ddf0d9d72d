// The thread's last error: the value GetLastError gives the caller after
// any of the library's calls.
//
// The rule every room keeps: the port logic alone decides what the caller
// finds there. It clears it before each platform call it judges and reads
// it right after; every other room (a device's own bookkeeping, the trace,
// the dialog, the settings) leaves it as the port logic set it, which is
// what LastErrorKept does for a stretch of such work. A device operation
// leaves behind what its platform call left, or the code of the failure it
// reports of its own accord.
//
// Implemented by the device's platform side: the thread's own value in the
// DLL, a plain variable in the native tests.
#ifndef SEVRINPORT_THREAD_LAST_ERROR_H
#define SEVRINPORT_THREAD_LAST_ERROR_H

#include <stdint.h>

uint32_t ThreadLastError();
void SetThreadLastError(uint32_t code);

// Puts the thread's last error back, when it goes out of scope, as it was
// when it was made.
class LastErrorKept {
public:
    LastErrorKept() : saved_(ThreadLastError()) {}
    ~LastErrorKept() { SetThreadLastError(saved_); }
    LastErrorKept(const LastErrorKept &) = delete;
    LastErrorKept &operator=(const LastErrorKept &) = delete;
    // What it will put back.
    uint32_t saved() const { return saved_; }

private:
    uint32_t saved_;
};

#endif
