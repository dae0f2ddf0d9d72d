// The COM ports of the Wine environment, shared by the demo, the Wine tests,
// the port checker's tests and the benchmark. wine-env.sh maps the ports
// from the lines below, so keep each as "const int NAME = NUMBER;".
//
// Every number from 1 to 16 is mapped: those not named here lead to a path
// that does not exist, so Wine gives the machine's own serial devices
// numbers above 16, which nothing here opens.
#ifndef SEVRINPORT_WINSUPPORT_WINE_PORTS_H
#define SEVRINPORT_WINSUPPORT_WINE_PORTS_H

// A loopback plug: what is written comes back.
const int kLoopbackPort = 1;
// Null-modem cable "a".
const int kCablePort = 2;
const int kCableFarPort = 3;
// Null-modem cable "b", on two-digit numbers.
const int kWideCablePort = 10;
const int kWideCableFarPort = 11;
// A path that exists but is no device: every open is refused.
const int kRefusedPort = 5;
// A path that does not exist. Wine 8 still opens it: a handle whose reads
// and writes fail.
const int kUnmappedPort = 4;
// The far end of a pseudo-terminal pair whose other end pySerial's RFC 2217
// server serves (network-env.sh): what a network port sends arrives here.
// Until network-env.sh is up, a path that does not exist.
const int kNetworkFarPort = 12;
// The far end of a pseudo-terminal pair whose other end a raw TCP relay
// serves (network-env.sh): what a socket:// port to it sends arrives here.
const int kSocketFarPort = 13;
// A USB serial adapter's own pseudo-terminal, for the tests whose registry
// lists a fake adapter (the "adapter" cable): two numbers lead to its near
// end, as a re-plug into another socket gives the same adapter another
// number; the far end is the device behind the adapter.
const int kAdapterPort = 14;
const int kAdapterReplugPort = 15;
const int kAdapterFarPort = 16;

#endif
