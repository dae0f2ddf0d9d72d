// Raw Winsock on one TCP connection to the loopback, what a network port's
// round trip is measured against: a send, then a blocking recv, and no
// other platform call.
#ifndef SEVRINPORT_BENCH_RAW_SOCKET_H
#define SEVRINPORT_BENCH_RAW_SOCKET_H

#include <stdint.h>

class RawSocket {
public:
    RawSocket();
    ~RawSocket();

    // Connects to 127.0.0.1:port; false when it cannot.
    bool Connect(int port);
    void Close();

    // Sends one byte and waits for one to come back: 1, or -1 on failure
    // or when another byte comes back.
    int RoundTrip(char byte);

private:
    RawSocket(const RawSocket &);
    RawSocket &operator=(const RawSocket &);

    uintptr_t socket_;
    bool started_;
};

#endif
