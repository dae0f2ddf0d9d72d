#include "raw_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

RawSocket::RawSocket() : socket_(INVALID_SOCKET), started_(false) {}

RawSocket::~RawSocket() { Close(); }

bool RawSocket::Connect(int port) {
    Close();
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return false;
    started_ = true;
    const SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return false;
    socket_ = s;
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return connect(s, reinterpret_cast<const sockaddr *>(&address), sizeof address) == 0;
}

void RawSocket::Close() {
    if (socket_ != INVALID_SOCKET) closesocket(static_cast<SOCKET>(socket_));
    socket_ = INVALID_SOCKET;
    if (started_) WSACleanup();
    started_ = false;
}

int RawSocket::RoundTrip(char byte) {
    const SOCKET s = static_cast<SOCKET>(socket_);
    if (send(s, &byte, 1, 0) != 1) return -1;
    char back = 0;
    if (recv(s, &back, 1, 0) != 1) return -1;
    return back == byte ? 1 : -1;
}
