// A program's own side of a port, beside what the library does to it: a
// port opened directly (the far end of a cable), its line settings and
// time-outs, and byte transfers with a time budget.
#ifndef SEVRINPORT_WINSUPPORT_SERIAL_LINE_H
#define SEVRINPORT_WINSUPPORT_SERIAL_LINE_H

#include <windows.h>

#include <string>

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

// "\\.\COM7": a port's name in the device namespace, which reaches COM10
// and above as well, as the library names the port it opens.
std::string PortDeviceName(int port);

// Opens PortDeviceName(port) the way the library does (read and write, exclusive,
// synchronous); INVALID_HANDLE_VALUE on failure, with the last error set.
HANDLE OpenPortDirectly(int port);

// Whether the handle is still open in this process.
bool HandleIsOpen(HANDLE handle);

struct LineSettings {
    DWORD baudRate;
    BYTE dataBits;
    BYTE parity;   // NOPARITY, ODDPARITY, EVENPARITY, MARKPARITY or SPACEPARITY
    BYTE stopBits; // ONESTOPBIT or TWOSTOPBITS
};

// The given framing with no flow control of any kind, DTR and RTS on, the
// standard XON and XOFF characters, and nothing replaced or aborted on a
// line error. False with the last error set.
bool SetLine(HANDLE handle, const LineSettings &settings);

// Read time-out that ResetLine sets: a read ends when its count is reached
// or after this long in all.
const DWORD kLineReadTimeoutMs = 300;

// 9600 8N1 by SetLine, the read time-out above, no write time-out, and
// both queues emptied. A pty keeps its settings across opens, so every
// test and every measurement starts from here.
bool ResetLine(HANDLE handle);

// Time-outs, each shape on its own: a read that ends after totalMs in all;
bool SetReadTimeout(HANDLE handle, DWORD totalMs);
// reads that return at once with whatever is waiting, possibly nothing;
bool SetImmediateReads(HANDLE handle);
// reads that wait up to waitMs for the first byte, then return what is there;
bool SetWaitingReads(HANDLE handle, DWORD waitMs);
// reads and writes that end after perByteMs for each byte plus totalMs.
bool SetPacedTimeouts(HANDLE handle, DWORD perByteMs, DWORD totalMs);

// Writes until every byte is out; false on a failed or empty write.
bool SendBytes(HANDLE handle, const void *bytes, DWORD count);
// Reads until count bytes came or the budget ran out; returns what came.
std::string ReceiveBytes(HANDLE handle, DWORD count, DWORD budgetMs);
// Waits until the input queue holds at least count bytes.
bool WaitForInputQueue(HANDLE handle, DWORD count, DWORD budgetMs);

#endif
