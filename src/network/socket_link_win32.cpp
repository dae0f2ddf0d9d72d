// The network link through the platform's sockets library, which the DLL
// does not import: it is loaded on the first connect, by its full path in
// the system folder, so a file of the same name planted beside the
// application or in the current directory is never the one loaded. A
// library that never connects loads nothing and calls nothing here.
#include "socket_link.h"

#include "../thread/wait_clock.h"

#include <winsock2.h>
#include <ws2tcpip.h>
// After winsock2.h, which it needs.
#include <mstcpip.h>

#include <windows.h>

#include <stdio.h>
#include <string.h>

namespace {

struct SocketCalls {
    decltype(&::WSAStartup) startup;
    decltype(&::WSAGetLastError) lastError;
    decltype(&::getaddrinfo) resolve;
    decltype(&::freeaddrinfo) freeResolved;
    decltype(&::socket) open;
    decltype(&::ioctlsocket) control;
    decltype(&::connect) connect;
    decltype(&::select) wait;
    decltype(&::getsockopt) getOption;
    decltype(&::getpeername) peerName;
    decltype(&::setsockopt) setOption;
    decltype(&::WSAIoctl) controlEx;
    decltype(&::send) send;
    decltype(&::recv) receive;
    decltype(&::closesocket) close;
};

SocketCalls g_calls;
bool g_loaded;

template <class Fn> bool Resolve(HMODULE module, const char *name, Fn *fn) {
    // The platform hands every export back as one generic pointer type.
    *fn = reinterpret_cast<Fn>(reinterpret_cast<void *>(GetProcAddress(module, name)));
    return *fn != NULL;
}

// Loads the library once per process and starts it; false leaves the
// platform's reason as the last error.
bool LoadSockets() {
    if (g_loaded) return true;
    char path[MAX_PATH];
    const UINT length = GetSystemDirectoryA(path, MAX_PATH);
    static const char kName[] = "\\ws2_32.dll";
    if (length == 0 || length + sizeof kName > sizeof path) return false;
    memcpy(path + length, kName, sizeof kName);
    // An absolute path: the loader searches nowhere else.
    HMODULE module = LoadLibraryA(path);
    if (module == NULL) return false;
    SocketCalls c;
    const bool all = Resolve(module, "WSAStartup", &c.startup) && Resolve(module, "WSAGetLastError", &c.lastError) &&
                     Resolve(module, "getaddrinfo", &c.resolve) && Resolve(module, "freeaddrinfo", &c.freeResolved) &&
                     Resolve(module, "socket", &c.open) && Resolve(module, "ioctlsocket", &c.control) &&
                     Resolve(module, "connect", &c.connect) && Resolve(module, "select", &c.wait) &&
                     Resolve(module, "getsockopt", &c.getOption) && Resolve(module, "getpeername", &c.peerName) &&
                     Resolve(module, "setsockopt", &c.setOption) && Resolve(module, "WSAIoctl", &c.controlEx) &&
                     Resolve(module, "send", &c.send) && Resolve(module, "recv", &c.receive) &&
                     Resolve(module, "closesocket", &c.close);
    if (!all) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return false;
    }
    WSADATA data;
    const int started = c.startup(MAKEWORD(2, 2), &data);
    if (started != 0) {
        SetLastError(static_cast<DWORD>(started));
        return false;
    }
    // Kept loaded and started for the life of the process: an unload would
    // pull the sockets away from a port left open.
    g_calls = c;
    g_loaded = true;
    return true;
}

uint32_t SocketError() { return static_cast<uint32_t>(g_calls.lastError()); }

// A set of the one socket; select leaves it empty when the socket is not
// ready. Filled by hand: the library's macros call into the sockets library.
fd_set OneSocket(SOCKET s) {
    fd_set set;
    set.fd_count = 1;
    set.fd_array[0] = s;
    return set;
}

timeval Interval(uint32_t ms) {
    timeval t;
    t.tv_sec = static_cast<long>(ms / 1000);
    t.tv_usec = static_cast<long>((ms % 1000) * 1000);
    return t;
}

bool SetBlocking(SOCKET s, bool blocking) {
    u_long nonBlocking = blocking ? 0 : 1;
    return g_calls.control(s, static_cast<long>(FIONBIO), &nonBlocking) == 0;
}

// The TCP option that bounds how long unacknowledged data is resent, in
// seconds; not every platform takes it.
const int kTcpMaxRetransmitTime = 5;

// One address: connects within what is left of the time-out.
uint32_t ConnectTo(const addrinfo *address, uint32_t timeoutMs, SOCKET *connected) {
    const SOCKET s = g_calls.open(address->ai_family, address->ai_socktype, address->ai_protocol);
    if (s == INVALID_SOCKET) return SocketError();
    uint32_t error = 0;
    if (!SetBlocking(s, false)) error = SocketError();
    if (error == 0 && g_calls.connect(s, address->ai_addr, static_cast<int>(address->ai_addrlen)) != 0) {
        error = SocketError();
        if (error == WSAEWOULDBLOCK) {
            fd_set writable = OneSocket(s);
            fd_set failed = OneSocket(s);
            timeval limit = Interval(timeoutMs);
            const int ready = g_calls.wait(0, NULL, &writable, &failed, &limit);
            if (ready == 0) {
                error = kLinkTimedOut;
            } else if (ready < 0) {
                error = SocketError();
            } else {
                int soError = 0;
                int size = sizeof soError;
                error = g_calls.getOption(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char *>(&soError), &size) == 0
                            ? static_cast<uint32_t>(soError)
                            : SocketError();
            }
        }
    }
    if (error == 0 && !SetBlocking(s, true)) error = SocketError();
    if (error != 0) {
        g_calls.close(s);
        return error;
    }
    *connected = s;
    return 0;
}

// What a connection keeps for its life, set once so that no call pays for it.
void KeepConnection(SOCKET s, const LinkOptions &options, LinkRefusals *refusals) {
    // Small writes of a serial exchange go out at once.
    const BOOL noDelay = TRUE;
    g_calls.setOption(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char *>(&noDelay), sizeof noDelay);
    // A send the peer does not take in time fails with WSAETIMEDOUT.
    const DWORD sendWait = options.writeTimeoutMs;
    g_calls.setOption(s, SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char *>(&sendWait), sizeof sendWait);
    if (options.keepAliveMs == 0) return;
    tcp_keepalive probes;
    probes.onoff = 1;
    probes.keepalivetime = options.keepAliveMs;
    probes.keepaliveinterval = options.keepAliveMs;
    DWORD returned = 0;
    g_calls.controlEx(s, SIO_KEEPALIVE_VALS, &probes, sizeof probes, NULL, 0, &returned, NULL, NULL);
    // Keep-alive sends no probe while data waits to be acknowledged, so a
    // writer is bounded by the resend limit: as long as the probes take.
    const DWORD resendSeconds = (options.keepAliveMs * 11 + 999) / 1000;
    if (g_calls.setOption(s, IPPROTO_TCP, kTcpMaxRetransmitTime, reinterpret_cast<const char *>(&resendSeconds),
                          sizeof resendSeconds) != 0)
        refusals->retransmitLimit = SocketError();
}

// After an end of stream: whether the peer reset the connection rather
// than closing it. A reset can reach a receive as an end of stream (Wine's
// server takes the socket's error for itself), but a reset connection no
// longer has a peer, and one closed in order still does.
bool WasReset(SOCKET s) {
    sockaddr_storage peer;
    int length = sizeof peer;
    return g_calls.peerName(s, reinterpret_cast<sockaddr *>(&peer), &length) != 0 && SocketError() == WSAENOTCONN;
}

// Whether a receive that must not wait has something to take: bytes, an
// orderly close or a reset (kLinkDone), nothing (kLinkWaitedOut).
LinkOutcome ReadyAtOnce(SOCKET s, uint32_t *error) {
    // Readable too when the peer closed or reset, so that is seen as well.
    fd_set readable = OneSocket(s);
    timeval none = Interval(0);
    const int ready = g_calls.wait(0, &readable, NULL, NULL, &none);
    if (ready == SOCKET_ERROR) {
        *error = SocketError();
        return kLinkFailed;
    }
    return ready == 0 ? kLinkWaitedOut : kLinkDone;
}

} // namespace

uint32_t LinkConnect(const char *host, uint16_t port, const LinkOptions &options, LinkSocket *link,
                     LinkRefusals *refusals) {
    refusals->retransmitLimit = 0;
    if (!LoadSockets()) return GetLastError();
    // The name's resolution counts against the connect time-out; the
    // platform cannot cut it short, so a slow name server can outlast it.
    const WaitDeadline deadline = DeadlineAfterMs(options.connectTimeoutMs);
    char service[8];
    (void)snprintf(service, sizeof service, "%u", static_cast<unsigned>(port)); // five digits at most
    addrinfo hints;
    memset(&hints, 0, sizeof hints);
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo *found = NULL;
    const int resolved = g_calls.resolve(host, service, &hints, &found);
    if (resolved != 0) return resolved == EAI_NONAME ? kLinkUnreachable : static_cast<uint32_t>(resolved);
    uint32_t error = kLinkUnreachable;
    SOCKET s = INVALID_SOCKET;
    for (const addrinfo *a = found; a != NULL && error != 0; a = a->ai_next) {
        const uint32_t left = DeadlineLeftMs(deadline);
        if (left == 0) {
            error = kLinkTimedOut;
            break;
        }
        error = ConnectTo(a, left, &s);
    }
    g_calls.freeResolved(found);
    if (error != 0) return error;
    KeepConnection(s, options, refusals);
    link->socket = static_cast<uintptr_t>(s);
    link->receiveWaitMs = kLinkWaitUnset;
    return 0;
}

uint32_t LinkSend(LinkSocket *link, const void *bytes, uint32_t count, uint32_t *sent) {
    const char *next = static_cast<const char *>(bytes);
    *sent = 0;
    while (*sent < count) {
        const int n = g_calls.send(static_cast<SOCKET>(link->socket), next + *sent, static_cast<int>(count - *sent), 0);
        if (n == SOCKET_ERROR) return SocketError();
        *sent += static_cast<uint32_t>(n);
    }
    return 0;
}

uint32_t LinkSendAtOnce(LinkSocket *link, const void *bytes, uint32_t count) {
    const SOCKET s = static_cast<SOCKET>(link->socket);
    if (!SetBlocking(s, false)) return 0;
    const int n = g_calls.send(s, static_cast<const char *>(bytes), static_cast<int>(count), 0);
    SetBlocking(s, true);
    return n == SOCKET_ERROR ? 0 : static_cast<uint32_t>(n);
}

LinkOutcome LinkReceive(LinkSocket *link, void *bytes, uint32_t size, int32_t waitMs, uint32_t *received,
                        uint32_t *error) {
    const SOCKET s = static_cast<SOCKET>(link->socket);
    *received = 0;
    if (waitMs == 0) {
        const LinkOutcome ready = ReadyAtOnce(s, error);
        if (ready != kLinkDone) return ready;
    } else if (waitMs != link->receiveWaitMs) {
        // The socket bounds its own receive; 0 there is no bound at all.
        const DWORD wait = waitMs == kLinkWaitForever ? 0 : static_cast<DWORD>(waitMs);
        if (g_calls.setOption(s, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char *>(&wait), sizeof wait) != 0) {
            *error = SocketError();
            return kLinkFailed;
        }
        link->receiveWaitMs = waitMs;
    }
    const int n = g_calls.receive(s, static_cast<char *>(bytes), static_cast<int>(size), 0);
    if (n == SOCKET_ERROR) {
        *error = SocketError();
        return *error == kLinkTimedOut ? kLinkWaitedOut : kLinkFailed;
    }
    if (n == 0) {
        *error = WasReset(s) ? kLinkConnectionReset : kLinkGracefulClose;
        return kLinkFailed;
    }
    *received = static_cast<uint32_t>(n);
    return kLinkDone;
}

void LinkClose(LinkSocket *link) { g_calls.close(static_cast<SOCKET>(link->socket)); }
