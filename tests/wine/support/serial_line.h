// The test program's own side of a port: far ends of the virtual cables,
// a known line state, and byte transfers with a time budget.
#ifndef SEVRINPORT_WINE_SUPPORT_SERIAL_LINE_H
#define SEVRINPORT_WINE_SUPPORT_SERIAL_LINE_H

#include <windows.h>

#include <stdint.h>

#include <string>

// Ports of the Wine environment (see wine-env.sh).
const int kCableANear = 1, kCableAFar = 2;
const int kLoopbackPort = 3;
const int kRefusedPort = 5; // mapped to a directory: every open is refused
const int kMissingPort = 4; // mapped to a path that does not exist
const int kCableBNear = 10, kCableBFar = 11;

// Read time-out that ResetLine sets: a read ends when its count is reached
// or after this long in all.
const DWORD kLineReadTimeoutMs = 300;

// A handle that closes itself.
class ScopedHandle {
public:
    explicit ScopedHandle(HANDLE handle = INVALID_HANDLE_VALUE) : handle_(handle) {}
    ~ScopedHandle() { Reset(); }
    HANDLE get() const { return handle_; }
    bool valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != NULL; }
    void Reset(HANDLE handle = INVALID_HANDLE_VALUE) {
        if (valid()) CloseHandle(handle_);
        handle_ = handle;
    }

private:
    ScopedHandle(const ScopedHandle &);
    ScopedHandle &operator=(const ScopedHandle &);
    HANDLE handle_;
};

// The library hands handles around as 32-bit values. A handle the library
// gives the platform is compared at full width with AsHandle of the slot:
// on 64-bit Windows it must be the slot sign-extended, or -1 would no
// longer be INVALID_HANDLE_VALUE (nor the process's pseudo-handle).
inline HANDLE AsHandle(int32_t value) { return reinterpret_cast<HANDLE>(static_cast<intptr_t>(value)); }
inline int32_t AsSlot(HANDLE handle) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(handle)); }

// Opens \\.\COMn the way the library does; INVALID_HANDLE_VALUE on failure.
HANDLE OpenPortDirectly(int port);

// 9600 baud, 8 data bits, no parity, one stop bit, no flow control of any
// kind, standard special characters, the read time-out above, no write
// time-out, and both queues emptied. A pty keeps its settings across
// opens, so every test starts from here.
bool ResetLine(HANDLE handle);

// Read time-out as a total for the whole read, in milliseconds.
bool SetReadTimeout(HANDLE handle, DWORD totalMs);

bool SendBytes(HANDLE handle, const void *bytes, DWORD count);
// Reads until count bytes came or the budget ran out; returns what came.
std::string ReceiveBytes(HANDLE handle, DWORD count, DWORD budgetMs);
// Waits until the input queue holds at least count bytes.
bool WaitForInputQueue(HANDLE handle, DWORD count, DWORD budgetMs);

// Whether the handle is still open in this process.
bool HandleIsOpen(HANDLE handle);

#endif
